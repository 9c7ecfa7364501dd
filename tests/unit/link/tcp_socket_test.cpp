#include "link/tcp_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/keystream_cipher.h"
#include "support/fake_clock.h"
#include "support/recording_ui_port.h"

namespace {

// A CTcpSocket on one end of a socket pair; the test writes and reads the raw other end.
class SocketPairTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        ASSERT_EQ(socket.Attach(ends[0]), 1);
        peer = ends[1];
    }
    void TearDown() override { ClosePeer(); }

    void PeerWrite(const std::string& bytes) {
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string PeerRead(std::size_t count) {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        while (got < count) {
            ssize_t n = read(peer, bytes.data() + got, count - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void ClosePeer() {
        if (peer >= 0) close(peer);
        peer = -1;
    }

    CRecordingUiPort ui;
    FakeClock clock;
    CTcpSocket socket{ui, clock};
    int peer = -1;
};

}  // namespace

TEST_F(SocketPairTest, ReadLineEndsAtCrLfAndKeepsLoneCrAndLf) {
    PeerWrite("abc\ndef\r\nx\ry\r\n\r\n");
    std::string line;
    int timeout = 5;
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 7);
    EXPECT_EQ(line, "abc\ndef");
    EXPECT_EQ(line[3], '\n');
    EXPECT_EQ(socket.ReadLine(line, 1024), 3);
    EXPECT_EQ(line, "x\ry");
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), 0);  // the empty line
    EXPECT_EQ(timeout, 5);
}

TEST_F(SocketPairTest, ReadLineCutsAtCapacityAndLeavesTheRest) {
    std::string longLine(2000, 'L');
    longLine[1022] = 'A';
    longLine[1023] = 'B';
    PeerWrite(longLine + "\r\nnext\r\n");
    std::string line;
    ASSERT_EQ(socket.ReadLine(line, 1024), 1023);
    EXPECT_EQ(line, longLine.substr(0, 1023));
    EXPECT_EQ(line.back(), 'A');
    ASSERT_EQ(socket.ReadLine(line, 1024), 977);
    EXPECT_EQ(line, longLine.substr(1023));
    EXPECT_EQ(socket.ReadLine(line, 1024), 4);
    EXPECT_EQ(line, "next");
}

TEST_F(SocketPairTest, ReadLineReturnsTheTextBeforeAClose) {
    PeerWrite("ab");
    ClosePeer();
    std::string line;
    int timeout = 3;
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), 2);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), 0);
    EXPECT_EQ(line, "");
    EXPECT_EQ(timeout, 3);
}

TEST_F(SocketPairTest, ReadLineTimeOutSetsTheVariable) {
    PeerWrite("partial");
    std::string line;
    int timeout = 1;
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), -1);
    EXPECT_EQ(timeout, -1);
}

namespace {

// Writes the bytes to the handle one at a time with the gap between them, on a thread of its
// own; stops early when a write fails (the other end closed).
class CTrickler {
  public:
    CTrickler(int handle, std::string bytes, std::chrono::milliseconds gap)
        : m_thread([handle, bytes, gap, this] {
              for (char byte : bytes) {
                  if (m_stop || send(handle, &byte, 1, MSG_NOSIGNAL) != 1) return;
                  std::this_thread::sleep_for(gap);
              }
          }) {}
    ~CTrickler() {
        m_stop = true;
        m_thread.join();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

using Seconds = std::chrono::duration<double>;

}  // namespace

TEST_F(SocketPairTest, TheTimeOutOfReadLineHoldsForTheWholeLine) {
    // Every byte comes well within the time-out; the line as a whole does not.
    CTrickler trickler(peer, std::string(40, 'x') + "\r\n", std::chrono::milliseconds(100));
    std::string line;
    int timeout = 1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), -1);
    Seconds took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(timeout, -1);
    EXPECT_GE(took.count(), 0.9);
    EXPECT_LT(took.count(), 2.5);
}

TEST_F(SocketPairTest, TheWaitOfReceiveAllHoldsForTheWholeBody) {
    CTrickler trickler(peer, std::string(100, 'b'), std::chrono::milliseconds(50));
    std::vector<char> buffer(100);
    auto start = std::chrono::steady_clock::now();
    int received = socket.ReceiveAll(buffer.data(), 100, 1);
    Seconds took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(received, 0);
    EXPECT_LT(received, 100);
    EXPECT_LT(took.count(), 2.5);  // the one-second pause before it is the fake clock's
}

TEST_F(SocketPairTest, SendsEndAtTheSendTimeOutWhenThePeerDoesNotRead) {
    int small = 4096;
    setsockopt(socket.Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    socket.SetSendTimeout(1);
    std::string big(4 * 1024 * 1024, 'z');

    auto start = std::chrono::steady_clock::now();
    int sent = socket.Send(big.data(), static_cast<int>(big.size()));
    Seconds took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, static_cast<int>(big.size()));
    EXPECT_GE(took.count(), 0.9);
    EXPECT_LT(took.count(), 2.5);

    start = std::chrono::steady_clock::now();
    sent = socket.SendBulk(big.data(), static_cast<int>(big.size()), 0);
    took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(sent, static_cast<int>(big.size()));
    EXPECT_LT(took.count(), 2.5);
}

TEST_F(SocketPairTest, SendHandsOverAMessageLargerThanTheBuffersWhole) {
    int small = 4096;
    setsockopt(socket.Handle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    std::string message(256 * 1024, '\0');
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i % 251);
    std::string received;
    std::thread reader([&] { received = PeerRead(message.size()); });
    std::string copy = message;
    EXPECT_EQ(socket.Send(copy.data(), static_cast<int>(copy.size())),
              static_cast<int>(message.size()));
    reader.join();
    EXPECT_EQ(received, message);
}

TEST(TcpSocket, ReadLineErrorLeavesTheTimeOutVariable) {
    // A pipe is readable but not a socket: the receive itself fails.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    CRecordingUiPort ui;
    FakeClock clock;
    CTcpSocket socket(ui, clock);
    ASSERT_EQ(socket.Attach(ends[0], 0), 1);
    std::string line;
    int timeout = 5;
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), -1);
    EXPECT_EQ(timeout, 5);
    EXPECT_EQ(socket.ReadLine(line, 1024), -1);
    close(ends[1]);
}

TEST_F(SocketPairTest, ReceiveAllPausesOneSecondFirstAndStopsAtTheLength) {
    PeerWrite("0123456789tail");
    std::vector<char> buffer(10);
    EXPECT_EQ(socket.ReceiveAll(buffer.data(), 10, 5), 10);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "0123456789");
    EXPECT_EQ(clock.TotalSlept(), std::chrono::milliseconds(1000));
    EXPECT_EQ(clock.SleepCount(), 1);

    // A close before the length ends the receive with the count so far.
    ClosePeer();
    EXPECT_EQ(socket.ReceiveAll(buffer.data(), 10, 5), 4);
    EXPECT_EQ(std::string(buffer.data(), 4), "tail");
}

TEST_F(SocketPairTest, BulkTransfersGoInPiecesAndReportProgress) {
    WindowHandle progress = ui.AddWindow(std::string(kCommProgressCaption));
    std::string body(3000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    std::string sent = body;
    EXPECT_EQ(socket.SendBulk(sent.data(), 3000, 1), 3000);
    EXPECT_EQ(PeerRead(3000), body);
    std::vector<long> steps;
    for (const auto& post : ui.PostsTo(progress)) {
        EXPECT_EQ(post.message, WM_PRG_STEP);
        steps.push_back(post.argument);
    }
    // No report after the first piece.
    EXPECT_EQ(steps, (std::vector<long>{2048, 3000}));

    PeerWrite(body);
    std::vector<char> buffer(3000);
    EXPECT_EQ(socket.ReceiveBulk(buffer.data(), 3000, 5, 1), 3000);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), body);
    steps.clear();
    for (const auto& post : ui.PostsTo(progress)) steps.push_back(post.argument);
    EXPECT_EQ(steps, (std::vector<long>{2048, 3000, 1024, 2048, 3000}));

    // Without the report flag nothing is posted.
    PeerWrite("xyz");
    EXPECT_EQ(socket.ReceiveBulk(buffer.data(), 3, 5, 0), 3);
    EXPECT_EQ(ui.PostsTo(progress).size(), 5u);
}

namespace {

// The socket with the keystream cipher in CipherReceiveOnly, and the peer's side of it.
class CipheredSocketPairTest : public SocketPairTest {
  protected:
    void SetUp() override {
        SocketPairTest::SetUp();
        socket.SetCipher(&context);
    }
    std::string peerEncipher(std::string bytes) {
        peerCipher.SendEncrypt(peerKey, static_cast<int>(bytes.size()), bytes.data(), bytes.data());
        return bytes;
    }
    std::string peerDecipher(std::string bytes) {
        peerCipher.RecvDecrypt(peerKey, static_cast<int>(bytes.size()), bytes.data(), bytes.data());
        return bytes;
    }

    CKeystreamCipher cipher;
    CKeystreamCipher peerCipher;
    CipherKeyArea area{};
    CipherContext context{&cipher, cipher.KeyCreate(area), CipherReceiveOnly};
    CipherKeyHandle peerKey = peerCipher.KeyImport(area);
};

}  // namespace

TEST_F(CipheredSocketPairTest, CipherModesDecideWhichDirectionsPassTheCipher) {
    // Receive-only: the request goes out plain, the answer line is deciphered byte by byte.
    EXPECT_EQ(socket.SendLine("GET /connection.xml HTTP/1.1"), 30);
    EXPECT_EQ(PeerRead(30), "GET /connection.xml HTTP/1.1\r\n");
    PeerWrite(peerEncipher("HTTP/1.1 200 OK\r\n"));
    std::string line;
    EXPECT_EQ(socket.ReadLine(line, 1024), 15);
    EXPECT_EQ(line, "HTTP/1.1 200 OK");

    // Both: sends are enciphered too.
    context.mode = CipherBoth;
    EXPECT_EQ(socket.SendLine("GET /naisen.txt HTTP/1.1"), 26);
    EXPECT_EQ(peerDecipher(PeerRead(26)), "GET /naisen.txt HTTP/1.1\r\n");
    std::string body = "<root>①㈱</root>";
    std::string sent = body;
    EXPECT_EQ(socket.SendBulk(sent.data(), static_cast<int>(sent.size()), 0),
              static_cast<int>(body.size()));
    EXPECT_EQ(peerDecipher(PeerRead(body.size())), body);

    // None: plain lines and plain ReceiveAll, but bulk transfers are always enciphered.
    context.mode = CipherNone;
    PeerWrite("plain\r\n");
    EXPECT_EQ(socket.ReadLine(line, 1024), 5);
    EXPECT_EQ(line, "plain");
    PeerWrite("abc");
    char three[3];
    EXPECT_EQ(socket.ReceiveAll(three, 3, 5), 3);
    EXPECT_EQ(std::string(three, 3), "abc");
    PeerWrite(peerEncipher(body));
    std::vector<char> buffer(body.size());
    EXPECT_EQ(socket.ReceiveBulk(buffer.data(), static_cast<int>(body.size()), 5, 0),
              static_cast<int>(body.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), body);
    EXPECT_EQ(cipher.UnknownKeyCalls(), 0);
}

TEST_F(CipheredSocketPairTest, BytesReceivedAheadOfALineGoToTheReadsAfterIt) {
    // Status line, headers, body and the next line in one write: each read takes its own
    // bytes, deciphered in order, and a line already received needs no wait.
    PeerWrite(peerEncipher("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789next\r\n"));
    std::string line;
    int timeout = 1;
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 15);
    EXPECT_EQ(line, "HTTP/1.1 200 OK");
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 18);
    EXPECT_EQ(line, "Content-Length: 10");
    EXPECT_EQ(socket.ReadLine(line, 1024, &timeout), 0);
    std::vector<char> body(10);
    ASSERT_EQ(socket.ReceiveAll(body.data(), 10, 1), 10);
    EXPECT_EQ(std::string(body.begin(), body.end()), "0123456789");
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 4);
    EXPECT_EQ(line, "next");
    EXPECT_EQ(timeout, 1);

    // A bulk body behind a line: the bytes received ahead, then the rest from the socket.
    WindowHandle progress = ui.AddWindow(std::string(kCommProgressCaption));
    std::string big(6000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    std::thread writer([&] { PeerWrite(peerEncipher("line\r\n" + big)); });
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 4);
    EXPECT_EQ(line, "line");
    std::vector<char> buffer(big.size());
    ASSERT_EQ(socket.ReceiveBulk(buffer.data(), static_cast<int>(big.size()), 5, 1),
              static_cast<int>(big.size()));
    writer.join();
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), big);
    ASSERT_FALSE(ui.PostsTo(progress).empty());
    EXPECT_EQ(ui.PostsTo(progress).back().argument, 6000);

    // One receive behind a line takes the bytes received ahead.
    PeerWrite(peerEncipher("x\r\nyz"));
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 1);
    char two[2];
    EXPECT_EQ(socket.Receive(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "yz");
    EXPECT_EQ(cipher.UnknownKeyCalls(), 0);
}

TEST_F(SocketPairTest, BytesReceivedAheadGoWithTheHandleToItsNextOwner) {
    PeerWrite("first\r\nsecond\r\nthi");
    std::string line;
    ASSERT_EQ(socket.ReadLine(line, 1024), 5);
    std::string pending;
    int handle = socket.Detach(&pending);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(pending, "second\r\nthi");

    CTcpSocket next(ui, clock);
    ASSERT_EQ(next.Attach(handle, kSocketTypeStream, pending), 1);
    PeerWrite("rd\r\n");
    int timeout = 5;
    ASSERT_EQ(next.ReadLine(line, 1024, &timeout), 6);
    EXPECT_EQ(line, "second");
    ASSERT_EQ(next.ReadLine(line, 1024, &timeout), 5);
    EXPECT_EQ(line, "third");

    // The socket given up reads nothing of the old connection once it holds a new one.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ASSERT_EQ(socket.Attach(ends[0]), 1);
    ASSERT_EQ(write(ends[1], "fresh\r\n", 7), 7);
    ASSERT_EQ(socket.ReadLine(line, 1024, &timeout), 5);
    EXPECT_EQ(line, "fresh");
    close(ends[1]);
}

TEST(TcpSocket, CreateCloseAndConnectLimits) {
    CRecordingUiPort ui;
    FakeClock clock;
    CTcpSocket socket(ui, clock);
    EXPECT_EQ(socket.Close(), 1);  // idle: nothing to do
    std::vector<std::vector<std::string>> started;
    socket.SetHelperStarter([&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return false;  // as if arp were missing: no error
    });
    ASSERT_EQ(socket.Create(kSocketTypeStream), 1);
    int handle = socket.Handle();
    EXPECT_EQ(socket.Create(kSocketTypeStream), 0);
    EXPECT_EQ(socket.Handle(), handle);

    // 46 characters: refused before anything is started or resolved.
    EXPECT_EQ(socket.Connect(std::string(46, 'a'), 9000), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(socket.Handle(), handle);

    // A name gets its ARP deletion too, with the host as the one argument; a host that looks
    // like an option is never handed to the helper.
    socket.Connect("localhost", 1);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"arp", "-d", "localhost"}}));
    CTcpSocket other(ui, clock);
    other.SetHelperStarter([&](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
    other.Create(kSocketTypeStream);
    EXPECT_EQ(other.Connect("-f/etc/ethers", 9000), 0);
    EXPECT_EQ(started.size(), 1u);

    EXPECT_EQ(socket.Close(), 1);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.OwnAddress(), "");
    EXPECT_TRUE(ui.Messages().empty());
}
