// CTcpSocket: one TCP socket with the line, bulk and time-out operations of the main-unit
// exchange and of the browser server.
//
//   CTcpSocket socket(ui, clock);
//   socket.SetCipher(&context);             // link sockets only; others stay plain
//   if (socket.Create(SOCK_STREAM) && socket.Connect("192.168.1.10", 9000)) {
//       socket.SendLine(request);           // request text, CR LF added
//       int timeout = 3;
//       std::string line;
//       int n = socket.ReadLine(line, 1024, &timeout);   // -1 and timeout -1: timed out
//   }
//
// Results are 1/0, counts or -1 as each operation says; nothing throws. Every limit holds for
// the operation as a whole, so a peer that trickles bytes cannot stretch it: a line must be
// complete within its time-out, a body within its wait, a send within the send time-out. These
// limits are real time (waits on real sockets); the other waits (the one-second pause before a
// body, the 50 ms re-wait of a wake-up without data) go through the Clock. Connected and
// accepted sockets send without delay (TCP_NODELAY): every message is handed over whole.
// Progress of bulk transfers is posted to the window captioned "データ通信実行中" when it exists.
// Sends never raise SIGPIPE. One thread uses an object at a time.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/cipher.h"
#include "platform/clock.h"
#include "platform/ui_port.h"

// The address that listens on every local address; kLoopbackAddress only this computer.
inline constexpr const char* kAnyAddress = "0.0.0.0";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct ListenParams {
    std::uint16_t port;  // host order; 0 lets the system choose (see LocalPort)
    int backlog;
    std::string address = kAnyAddress;  // dotted IPv4 address to bind to
};

// Why opening a listening socket failed: the step and the system's error number.
struct ListenFailure {
    enum Step { None, Create, Bind, Listen } step = None;
    int error = 0;
};

// Starts a helper program with an argument vector; see StartHelperProgram.
using HelperStarter = std::function<bool(const std::vector<std::string>&)>;

constexpr int kSocketTypeStream = 1;         // SOCK_STREAM, the only type used
constexpr std::size_t kMaxConnectHost = 45;  // longest host text Connect accepts
constexpr int kBulkPiece = 1024;             // bytes per receive or send of a bulk transfer
constexpr int kDefaultAcceptWaitSeconds = 30;
constexpr int kConnectWaitSeconds = 20;  // longest wait for a connect to be answered
constexpr int kDefaultSendSeconds = 60;  // longest a send may take unless SetSendTimeout says

class CTcpSocket {
  public:
    CTcpSocket(UiPort& ui, Clock& clock);
    virtual ~CTcpSocket();
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    // Opens a socket of the type; 0 without change when the object already holds one.
    int Create(int type);
    // Takes over a connected socket handle (a socket pair in tests, say); 0 when one is held.
    int Attach(int handle, int type = kSocketTypeStream);
    // SO_REUSEADDR, bind to the address and port, listen. Bind and listen failures show a
    // message owned by the owner window (an address that is not dotted IPv4 fails the bind).
    int BindListen(const ListenParams& params);
    // As BindListen without any message: 1, or 0 with the step that failed and the system's
    // error number in *failure.
    int BindListenQuiet(const ListenParams& params, ListenFailure* failure = nullptr);
    // Waits without limit for a connection and hands it to the idle object out.
    int Accept(CTcpSocket& out);
    // As Accept, waiting at most the given seconds (0 or less: no limit).
    int AcceptWait(CTcpSocket& out, int seconds = kDefaultAcceptWaitSeconds);
    // As AcceptWait, but only a connection from the given IPv4 address (dotted text) is handed
    // out; any other is closed at once and the wait goes on within the same seconds.
    int AcceptWaitFrom(CTcpSocket& out, std::string_view address,
                       int seconds = kDefaultAcceptWaitSeconds);
    // Binds the unconnected socket to a local IPv4 address (dotted text, any port) so that a
    // later Connect leaves from it. 1, or 0 when the address is not dotted IPv4 or is refused.
    int BindLocal(std::string_view address);
    // Deletes the host's ARP entry (helper program, not waited for), resolves the host (name
    // or dotted IPv4 address) and connects, waiting at most 20 seconds. A host text longer than
    // 45 characters fails at once, without any network activity.
    int Connect(std::string_view host, int port);

    // One receive of up to size bytes, deciphered (over size bytes) unless the mode is
    // CipherNone. Bytes received, 0 when the peer closed, negative on error.
    int Receive(char* buffer, int size);
    // Reads a line byte by byte. The line ends with CR LF (neither stored), when the peer
    // closes, or when capacity - 1 characters are stored (the rest stays for the next call).
    // With timeoutSeconds given, the whole line must arrive within that many seconds (0 or
    // less: no limit); running out sets *timeoutSeconds to -1 and returns -1. Returns the
    // characters stored, or -1 on an error.
    int ReadLine(std::string& line, int capacity, int* timeoutSeconds = nullptr);
    // As ReadLine with the limit for the whole line in milliseconds (0 or less: no limit);
    // running out sets *timedOut (when given) and returns -1.
    int ReadLineWithin(std::string& line, int capacity, std::chrono::milliseconds limit,
                       bool* timedOut = nullptr);
    // Pauses one second, then receives until size bytes came, the peer closed or the seconds
    // (0 or less: no limit) for the whole receive ran out; deciphers size bytes unless the mode
    // is CipherNone. Bytes received, or -1 on an error.
    int ReceiveAll(char* buffer, int size, int seconds);
    // As ReceiveAll in pieces of at most 1024 bytes, posting the running total as WM_PRG_STEP
    // when report is 1; always deciphers (when the socket has a cipher context).
    int ReceiveBulk(char* buffer, int size, int seconds, int report);
    // Sends len bytes as one piece, enciphered in place first in CipherBoth. The bytes sent:
    // len, fewer when the send time-out ran out first, or negative on an error.
    int Send(char* data, int len);
    // Send of the text plus CR LF; callers compare the result with the text length + 2.
    int SendLine(std::string_view text);
    // Enciphers the whole buffer in place (when the socket has a cipher context), then sends it
    // in pieces of at most 1024 bytes, posting WM_PRG_STEP after each piece but the first when
    // report is 1. The whole buffer must go within the send time-out. The total sent (fewer
    // than len when the time-out ran out), or the negative result of the failing send.
    int SendBulk(char* data, int len, int report);
    // The send time-out in seconds (0 or less: no limit); kDefaultSendSeconds until set.
    void SetSendTimeout(int seconds) { m_nSendSeconds = seconds; }
    // Shuts down and closes; always 1.
    int Close();
    // Gives up the handle without closing it (the caller owns it); -1 when idle.
    int Detach();

    // Local IPv4 address as dotted text; empty when it cannot be read.
    std::string OwnAddress() const;
    // The local port (after BindListen with port 0, the one chosen); 0 when unknown.
    int LocalPort() const;
    // The peer's address as dotted text: the connecting peer after Accept, the address
    // connected to after Connect; empty before.
    std::string PeerAddress() const;
    int SetKeepAlive(int value);

    bool IsOpen() const { return m_hSocket != -1; }
    int Handle() const { return m_hSocket; }
    void SetOwner(WindowHandle owner) { m_owner = owner; }
    void SetCipher(CipherContext* context) { m_pCipher = context; }
    void SetHelperStarter(HelperStarter starter) { m_startHelper = std::move(starter); }

  private:
    using Deadline = std::chrono::steady_clock::time_point;
    // The end of a limit that starts now; the largest time point for no limit.
    static Deadline DeadlineIn(std::chrono::milliseconds limit);
    // 1 readable (or closed), 0 when the deadline passed, -1 error.
    int WaitReadable(Deadline deadline);
    // Sends all bytes by the deadline. The bytes sent, or negative on an error.
    int SendUntil(const char* data, int len, Deadline deadline);
    int ReceiveLoop(char* buffer, int size, int seconds, int piece, int report);
    void Decipher(char* buffer, int size);
    int AcceptInto(CTcpSocket& out);

    UiPort& m_ui;
    Clock& m_clock;
    int m_hSocket = -1;
    int m_nType = 0;
    sockaddr_in m_peer{};
    WindowHandle m_owner = 0;
    CipherContext* m_pCipher = nullptr;
    HelperStarter m_startHelper;
    int m_nSendSeconds = kDefaultSendSeconds;
};

// The socket library needs no start-up or clean-up here; both succeed.
int SocketsStartup();
int SocketsCleanup();
