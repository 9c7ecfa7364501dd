/*
 * Checks over real loopback sockets that stopping a listener from one thread ends blocking calls
 * in others, and that a failed opening reports its step and errno. The waiting calls run through
 * std::async, so the test's thread can call Stop and then see in bounded time whether they
 * returned. Each test makes its own environment, whose recording UI port shows whether a message
 * appeared.
 */
#include "link/stoppable_listener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "support/fake_clock.h"
#include "support/recording_ui_port.h"

namespace {

using namespace std::chrono_literals;

// The order matters: the listener is built from ui and clock, so they must be constructed before
// it and destroyed after it.
struct ListenerEnv {
    CRecordingUiPort ui;
    FakeClock clock;
    CStoppableListener listener{ui, clock};
};

int ConnectTo(CTcpSocket& client, int port) {
    client.SetHelperStarter([](const std::vector<std::string>&) { return false; });
    if (client.Create(kSocketTypeStream) != 1) return 0;
    return client.Connect("127.0.0.1", port);
}

}  // namespace

TEST(StoppableListener, StopWakesAPendingAccept) {
    ListenerEnv env;
    ASSERT_EQ(env.listener.Open({0, 2, kLoopbackAddress}), 1);
    std::promise<void> entered;
    auto accepted = std::async(std::launch::async, [&] {
        CTcpSocket connection(env.ui, env.clock);
        entered.set_value();
        return env.listener.Accept(connection);
    });
    entered.get_future().wait();
    // Give the thread time to block in its wait; the result is the same if Stop comes first.
    std::this_thread::sleep_for(50ms);
    env.listener.Stop();
    // The bounded wait makes a Stop that does not wake Accept fail here; get alone would wait
    // without limit.
    ASSERT_EQ(accepted.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(accepted.get(), 0);
    // Later calls return at once, and Stop may come again.
    CTcpSocket again(env.ui, env.clock);
    EXPECT_EQ(env.listener.Accept(again), 0);
    env.listener.Stop();
    EXPECT_TRUE(env.ui.Messages().empty());
}

TEST(StoppableListener, StopEndsTheWaitsOfHandedOutAndRegisteredSockets) {
    ListenerEnv env;
    ASSERT_EQ(env.listener.Open({0, 2, kLoopbackAddress}), 1);
    CTcpSocket client(env.ui, env.clock);
    ASSERT_EQ(ConnectTo(client, env.listener.Port()), 1);
    CTcpSocket connection(env.ui, env.clock);
    ASSERT_EQ(env.listener.Accept(connection), 1);
    EXPECT_EQ(connection.PeerAddress(), "127.0.0.1");

    // A second socket of the session (a connection it made itself), registered by hand.
    CTcpSocket otherServer(env.ui, env.clock);
    ASSERT_EQ(otherServer.Create(kSocketTypeStream), 1);
    ASSERT_EQ(otherServer.BindListen({0, 2, kLoopbackAddress}), 1);
    CTcpSocket outgoing(env.ui, env.clock);
    // Nobody accepts on otherServer: the system completes the connection in the backlog, and as
    // nothing is ever sent, a read on it can only wait.
    ASSERT_EQ(ConnectTo(outgoing, otherServer.LocalPort()), 1);
    env.listener.Register(outgoing.Handle());

    auto readLine = [](CTcpSocket& socket) {
        return std::async(std::launch::async, [&socket] {
            std::string line;
            return socket.ReadLine(line, 1024);  // no time-out: only the stop ends it
        });
    };
    // The lambdas hold references, so the sockets must outlive the futures; being declared
    // earlier, they are destroyed later.
    auto first = readLine(connection);
    auto second = readLine(outgoing);
    std::this_thread::sleep_for(50ms);
    env.listener.Stop();
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    // Zero is the end of data and a negative result an error; either one means that the read was
    // released.
    EXPECT_LE(first.get(), 0);
    EXPECT_LE(second.get(), 0);
    env.listener.ReleaseAndClose(connection);
    // Done while outgoing is still open, since the system may give the number of a closed handle
    // to another socket.
    env.listener.Unregister(outgoing.Handle());
}

TEST(StoppableListener, RegisteringAfterStopShutsDownAtOnce) {
    ListenerEnv env;
    ASSERT_EQ(env.listener.Open({0, 2, kLoopbackAddress}), 1);
    CTcpSocket client(env.ui, env.clock);
    ASSERT_EQ(ConnectTo(client, env.listener.Port()), 1);
    env.listener.Stop();
    // A session can open a connection just as Stop runs, so a handle that is registered late must
    // not be left waiting.
    env.listener.Register(client.Handle());
    std::string line;
    int timeout = 5;
    EXPECT_EQ(client.ReadLine(line, 1024, &timeout), 0);  // shut down: end of data at once
    EXPECT_NE(timeout, -1);
    env.listener.Unregister(client.Handle());
}

TEST(StoppableListener, OpenBindsTheGivenAddressAndReportsFailures) {
    ListenerEnv env;
    ASSERT_EQ(env.listener.Open({0, 2, kLoopbackAddress}), 1);
    int port = env.listener.Port();
    ASSERT_GT(port, 0);
    CTcpSocket client(env.ui, env.clock);
    ASSERT_EQ(ConnectTo(client, port), 1);
    CTcpSocket connection(env.ui, env.clock);
    ASSERT_EQ(env.listener.Accept(connection), 1);
    EXPECT_EQ(connection.OwnAddress(), "127.0.0.1");

    ListenFailure failure;
    // The refusal must leave the first opening in place: its port is needed for the bind conflict
    // below.
    EXPECT_EQ(env.listener.Open({0, 2, kLoopbackAddress}, &failure), 0);  // already open
    EXPECT_EQ(failure.error, EISCONN);

    ListenerEnv busy;
    // Uses the address and port that env's listener still holds, so creating the socket works and
    // the bind step fails.
    EXPECT_EQ(busy.listener.Open({static_cast<std::uint16_t>(port), 2, kLoopbackAddress}, &failure),
              0);
    EXPECT_EQ(failure.step, ListenFailure::Bind);
    EXPECT_EQ(failure.error, EADDRINUSE);
    EXPECT_FALSE(busy.listener.IsOpen());

    ListenerEnv wrong;
    EXPECT_EQ(wrong.listener.Open({0, 2, "localhost"}, &failure), 0);  // dotted addresses only
    EXPECT_EQ(failure.step, ListenFailure::Bind);
    EXPECT_EQ(failure.error, EINVAL);
    // The quiet opening shows nothing; the link's BindListen still shows its bind message.
    EXPECT_TRUE(env.ui.Messages().empty());
    CTcpSocket loud(env.ui, env.clock);
    ASSERT_EQ(loud.Create(kSocketTypeStream), 1);
    // Reports to env's recorder, which was empty until now, so the single message must come from
    // this call.
    EXPECT_EQ(loud.BindListen({0, 2, "not-an-address"}), 0);
    ASSERT_EQ(env.ui.Messages().size(), 1u);
    EXPECT_EQ(env.ui.Messages()[0].text,
              "\nバインドに失敗しました。\nerr:" + std::to_string(EINVAL));
    env.listener.ReleaseAndClose(connection);
}
