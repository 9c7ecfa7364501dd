#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <string>

#include "link/tcp_socket.h"
#include "support/fake_clock.h"
#include "support/recording_ui_port.h"

namespace {

struct Loopback {
    CRecordingUiPort ui;
    FakeClock clock;
};

// Opens the socket and listens on a port the system chooses.
bool ListenOnFreePort(CTcpSocket& listener) {
    return listener.Create(kSocketTypeStream) == 1 && listener.BindListen({0, 2}) == 1 &&
           listener.LocalPort() > 0;
}

}  // namespace

TEST(TcpSocketLoopback, ListenConnectAcceptAndAddresses) {
    Loopback env;
    CTcpSocket listener(env.ui, env.clock);
    ASSERT_TRUE(ListenOnFreePort(listener));
    int port = listener.LocalPort();

    CTcpSocket client(env.ui, env.clock);
    client.SetHelperStarter([](const std::vector<std::string>&) { return false; });
    ASSERT_EQ(client.Create(kSocketTypeStream), 1);
    ASSERT_EQ(client.Connect("127.0.0.1", port), 1);
    EXPECT_EQ(client.OwnAddress(), "127.0.0.1");
    EXPECT_EQ(client.SetKeepAlive(1), 1);

    EXPECT_EQ(client.PeerAddress(), "127.0.0.1");

    CTcpSocket accepted(env.ui, env.clock);
    ASSERT_EQ(listener.AcceptWait(accepted, 5), 1);
    EXPECT_EQ(accepted.PeerAddress(), "127.0.0.1");
    // Both ends send every message at once, without waiting for acknowledgements.
    for (const CTcpSocket* end : {&client, &accepted}) {
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        ASSERT_EQ(getsockopt(end->Handle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        EXPECT_NE(noDelay, 0);
    }
    // An object that already holds a connection does not take another one.
    EXPECT_EQ(listener.AcceptWait(accepted, 1), 0);

    EXPECT_EQ(client.SendLine("hello"), 7);
    std::string line;
    int timeout = 5;
    EXPECT_EQ(accepted.ReadLine(line, 1024, &timeout), 5);
    EXPECT_EQ(line, "hello");

    // Closing one side ends the other's line with what came so far.
    client.Close();
    EXPECT_EQ(accepted.ReadLine(line, 1024, &timeout), 0);
    // A send to a closed peer fails without a signal ending the process.
    std::string data(200000, 'x');
    int sent = accepted.SendBulk(data.data(), static_cast<int>(data.size()), 0);
    int again = accepted.SendBulk(data.data(), static_cast<int>(data.size()), 0);
    EXPECT_TRUE(sent < 0 || again < 0);
    EXPECT_TRUE(env.ui.Messages().empty());
}

TEST(TcpSocketLoopback, AcceptWaitGivesUpAfterItsTimeOut) {
    Loopback env;
    CTcpSocket listener(env.ui, env.clock);
    ASSERT_TRUE(ListenOnFreePort(listener));
    CTcpSocket accepted(env.ui, env.clock);
    EXPECT_EQ(listener.AcceptWait(accepted, 1), 0);
    EXPECT_FALSE(accepted.IsOpen());
}

TEST(TcpSocketLoopback, BindFailureShowsItsMessageOwnedByTheOwner) {
    Loopback env;
    CTcpSocket first(env.ui, env.clock);
    ASSERT_TRUE(ListenOnFreePort(first));

    CTcpSocket second(env.ui, env.clock);
    second.SetOwner(77);
    ASSERT_EQ(second.Create(kSocketTypeStream), 1);
    EXPECT_EQ(second.BindListen({static_cast<std::uint16_t>(first.LocalPort()), 2}), 0);
    auto messages = env.ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].owner, 77u);
    EXPECT_EQ(messages[0].text, "\nバインドに失敗しました。\nerr:98");
    EXPECT_EQ(messages[0].caption, "エラー");
    EXPECT_EQ(messages[0].style, MessageStyle::Error);

    CTcpSocket idle(env.ui, env.clock);
    EXPECT_EQ(idle.BindListen({0, 2}), 0);  // no socket: no message either
    EXPECT_EQ(env.ui.Messages().size(), 1u);
}
