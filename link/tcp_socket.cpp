/*
 * Wraps one IPv4 socket handle for the tool: it creates or adopts the handle, listens or connects,
 * moves lines and bodies, and closes. Waiting is done with poll against a fixed deadline, computed
 * once per operation, so retries and partial transfers share one time budget. Reading and sending
 * pass the bytes through the attached cipher in place, if there is one. A handle of -1 means idle.
 * Create, Attach or being the target of an accept makes the object busy, and Close or Detach makes
 * it idle again. Most calls answer 1 or 0, while transfers answer a byte count or -1.
 */
#include "link/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure_reason.h"
#include "platform/process.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";

// Connects, waiting at most the given seconds for an answer, so that an address where no one
// answers cannot hold the tool for the system's much longer connect time-out.
// error: the system's error number of a failed connect (ETIMEDOUT when the time ran out).
bool ConnectWithin(int handle, const sockaddr_in& address, int seconds, int& error) {
    // The original flags are kept because the non-blocking mode is wanted for the connect only.
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = errno;
        return false;
    }
    // On a non-blocking socket connect normally returns at once with EINPROGRESS, and the outcome
    // is collected below. Any other error is final.
    bool connected =
        connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    error = connected ? 0 : errno;
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{handle, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&entry, 1, seconds * 1000);
        } while (ready < 0 && errno == EINTR);
        // Writable only means that the attempt has ended, not that it succeeded. A refused
        // connection also wakes poll, and SO_ERROR then holds the reason, such as ECONNREFUSED, or
        // 0 for success.
        error = ready == 0 ? ETIMEDOUT : ready < 0 ? errno : 0;
        socklen_t length = sizeof error;
        if (ready > 0 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        connected = ready > 0 && error == 0;
    }
    // Back to blocking mode: Receive calls recv without a wait of its own and counts on it to
    // block until data comes.
    if (fcntl(handle, F_SETFL, flags) != 0) return false;
    return connected;
}

// Every message is handed to the socket whole, so holding back small segments until the
// previous one is acknowledged (Nagle) would only make the peer's delayed acknowledgement a
// wait of every exchange.
void SendWithoutDelay(int handle) {
    int on = 1;
    // The result is ignored, since a refusal costs only speed and the connection works without the
    // option.
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Milliseconds until the deadline for poll: -1 without limit, 0 once it has passed.
int PollMilliseconds(std::chrono::steady_clock::time_point deadline) {
    if (deadline == std::chrono::steady_clock::time_point::max()) return -1;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Rounded up, so that 0.4 ms left becomes 1 and not 0, which poll would report as a time-out
    // too early. The clamp turns a passed deadline into 0, as a negative number would mean no
    // limit, and keeps the value within an int: a day is 86,400,000 ms.
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 24LL * 3600 * 1000));
}

}  // namespace

int SocketsStartup() { return 0; }
int SocketsCleanup() { return 0; }

CTcpSocket::CTcpSocket(UiPort& ui, Clock& clock)
    : m_ui(ui), m_clock(clock), m_startHelper(StartHelperProgram) {}

CTcpSocket::~CTcpSocket() { Close(); }

int CTcpSocket::Create(int type) {
    // An open handle is never overwritten, as it would be lost without being closed. Close comes
    // first when the object is to be used again.
    if (m_hSocket != -1) return 0;
    m_nType = type;
    // SOCK_CLOEXEC keeps the handle out of programs the tool starts, such as the arp helper. On
    // failure errno is left for the caller to read.
    m_hSocket = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return m_hSocket == -1 ? 0 : 1;
}

// On success the object owns the handle and its destructor closes it; on 0 the handle stays with
// the caller. The peer address is not looked up here.
int CTcpSocket::Attach(int handle, int type) {
    if (m_hSocket != -1 || handle < 0) return 0;
    m_hSocket = handle;
    m_nType = type;
    return 1;
}

namespace {

enum class ListenStep { Done, Bind, Listen };

// SO_REUSEADDR, bind and listen; the step that failed, errno telling why.
ListenStep BindAndListen(int handle, const ListenParams& params) {
    int on = 1;
    // Allows binding the port again while connections of an earlier run still linger in TIME_WAIT.
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return ListenStep::Bind;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(params.port);
    // Takes a dotted address only, so a name such as "localhost" fails. inet_pton does not set
    // errno for malformed text, hence the explicit EINVAL: both callers report errno.
    if (inet_pton(AF_INET, params.address.c_str(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return ListenStep::Bind;
    }
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return ListenStep::Bind;
    }
    if (listen(handle, params.backlog) != 0) return ListenStep::Listen;
    return ListenStep::Done;
}

}  // namespace

int CTcpSocket::BindListen(const ListenParams& params) {
    if (m_hSocket == -1) return 0;
    ListenStep failed = BindAndListen(m_hSocket, params);
    if (failed == ListenStep::Bind) {
        // errno is put into the text before the message box is shown, since later calls may change
        // it. The socket stays open after a failure.
        std::string text = "\nバインドに失敗しました。\nerr:" + std::to_string(errno);
        m_ui.MessageBox(m_owner, text, kErrorCaption, MessageStyle::Error);
        return 0;
    }
    if (failed == ListenStep::Listen) {
        m_ui.MessageBox(m_owner, "\nlisten()に失敗しました。\n", kErrorCaption,
                        MessageStyle::Error);
        return 0;
    }
    return 1;
}

int CTcpSocket::BindListenQuiet(const ListenParams& params, ListenFailure* failure) {
    ListenFailure result;
    if (m_hSocket == -1) {
        // Without a socket no system call is made, so EBADF is supplied as the error number. On
        // success *failure is left as it was.
        result = {ListenFailure::Create, EBADF};
    } else {
        ListenStep step = BindAndListen(m_hSocket, params);
        if (step == ListenStep::Done) return 1;
        result = {step == ListenStep::Bind ? ListenFailure::Bind : ListenFailure::Listen, errno};
    }
    if (failure != nullptr) *failure = result;
    return 0;
}

// Shared end of the accept calls. The target must be idle, so that no open handle is lost, and it
// takes over the listener's type, which Close later uses to decide on a shutdown. On failure errno
// still tells why; CStoppableListener::Accept depends on that.
int CTcpSocket::AcceptInto(CTcpSocket& out) {
    if (m_hSocket == -1 || out.m_hSocket != -1) return 0;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int handle;
    do {
        handle = accept4(m_hSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return 0;
    if (m_nType == kSocketTypeStream) SendWithoutDelay(handle);
    out.m_hSocket = handle;
    out.m_peer = peer;
    out.m_nType = m_nType;
    return 1;
}

int CTcpSocket::Accept(CTcpSocket& out) { return AcceptInto(out); }

int CTcpSocket::AcceptWait(CTcpSocket& out, int seconds) {
    if (m_hSocket == -1 || out.m_hSocket != -1) return 0;
    // A time-out and a failed wait both give 0. Zero or negative seconds wait without limit, see
    // DeadlineIn.
    if (WaitReadable(DeadlineIn(std::chrono::seconds(seconds))) != 1) return 0;
    return AcceptInto(out);
}

int CTcpSocket::AcceptWaitFrom(CTcpSocket& out, std::string_view address, int seconds) {
    in_addr wanted{};
    if (inet_pton(AF_INET, std::string(address).c_str(), &wanted) != 1) return 0;
    if (m_hSocket == -1 || out.m_hSocket != -1) return 0;
    // One deadline covers the whole search: with 30 seconds, a stranger arriving after 10 leaves
    // 20 for the right peer. Strangers therefore cannot prolong the wait.
    const Deadline deadline = DeadlineIn(std::chrono::seconds(seconds));
    for (;;) {
        if (WaitReadable(deadline) != 1) return 0;
        if (AcceptInto(out) != 1) return 0;
        // Both sides are in network byte order, so they compare directly. The port is not
        // compared, as the peer's system picks it.
        if (out.m_peer.sin_addr.s_addr == wanted.s_addr) return 1;
        // A stranger: dropped at once, without reading or sending anything.
        out.Close();
    }
}

// Fixes the source address and must come before Connect. The port stays 0, which lets the system
// choose one.
int CTcpSocket::BindLocal(std::string_view address) {
    if (m_hSocket == -1) return 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, std::string(address).c_str(), &local.sin_addr) != 1) return 0;
    return bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 ? 1 : 0;
}

int CTcpSocket::Connect(std::string_view host, int port) {
    if (host.size() > kMaxConnectHost) return 0;
    if (m_hSocket == -1) return 0;
    // The ARP entry is deleted first so that a replaced main unit with the same address is
    // found. A host text that starts like an option is not passed to the helper at all.
    std::string hostText(host);
    if (!hostText.empty() && hostText[0] != '-' && m_startHelper) {
        m_startHelper({"arp", "-d", hostText});
    }

    addrinfo hints{};
    // IPv4 only, because Create opens an AF_INET socket that could not connect to an IPv6 result.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string subject = hostText + ":" + std::to_string(port);
    const int resolved = getaddrinfo(hostText.c_str(), nullptr, &hints, &found);
    if (resolved != 0 || found == nullptr) {
        // EAI_SYSTEM only says that a system call failed, and the reason is then in errno; the
        // other codes have their own text.
        NoteFailureText(subject,
                        resolved == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(resolved));
        if (found != nullptr) freeaddrinfo(found);
        return 0;
    }
    // Only the first address found is tried. It is copied before the list is freed, and the port
    // is filled in afterwards because the lookup was made without a service.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    int error = 0;
    if (!ConnectWithin(m_hSocket, address, kConnectWaitSeconds, error)) {
        NoteFailure(subject, error);
        return 0;
    }
    ClearFailureReason();
    SendWithoutDelay(m_hSocket);
    m_peer = address;
    return 1;
}

CTcpSocket::Deadline CTcpSocket::DeadlineIn(std::chrono::milliseconds limit) {
    // Zero or less means no limit: Deadline::max() becomes -1 in PollMilliseconds, and poll then
    // waits indefinitely.
    if (limit.count() <= 0) return Deadline::max();
    return std::chrono::steady_clock::now() + limit;
}

// 1 when a read or accept will not block, 0 when the deadline passed, -1 on an error. An
// interrupted poll resumes with the time that is left.
int CTcpSocket::WaitReadable(Deadline deadline) {
    for (;;) {
        pollfd entry{m_hSocket, POLLIN, 0};
        int ready = poll(&entry, 1, PollMilliseconds(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (ready == 0) return 0;
        if (entry.revents & POLLNVAL) return -1;
        // A hang-up or socket error counts as readable, so that the following recv or accept
        // reports it.
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) return 1;
        // Reached only for events not handled above; the pause keeps the loop from spinning on
        // them.
        m_clock.Sleep(std::chrono::milliseconds(50));
    }
}

void CTcpSocket::Decipher(char* buffer, int size) {
    // The mode is not looked at here. Receive and ReceiveAll skip the call under CipherNone, while
    // ReceiveBulk makes it whenever a cipher is attached.
    if (m_pCipher == nullptr || m_pCipher->cipher == nullptr || size <= 0) return;
    m_pCipher->cipher->RecvDecrypt(m_pCipher->key, size, buffer, buffer);
}

int CTcpSocket::Receive(char* buffer, int size) {
    // recv with size 0 would return 0, which callers take as the peer having closed, so such a
    // size is an error.
    if (size <= 0) return -1;
    ssize_t received;
    do {
        received = recv(m_hSocket, buffer, static_cast<std::size_t>(size), 0);
    } while (received < 0 && errno == EINTR);
    if (m_pCipher != nullptr && m_pCipher->mode != CipherNone) Decipher(buffer, size);
    return static_cast<int>(received);
}

int CTcpSocket::ReadLine(std::string& line, int capacity, int* timeoutSeconds) {
    if (timeoutSeconds == nullptr) {
        // Without a time-out no wait is made before a byte: the receive itself blocks.
        return ReadLineWithin(line, capacity, std::chrono::milliseconds(-1), nullptr);
    }
    bool timedOut = false;
    int result = ReadLineWithin(line, capacity, std::chrono::seconds(*timeoutSeconds), &timedOut);
    // -1 tells a time-out from other failures, which return -1 as well but leave the variable
    // alone. The caller must set it again before the next call, as a negative value means reading
    // without a wait.
    if (timedOut) *timeoutSeconds = -1;
    return result;
}

// Returns the length without the CR LF, or -1. An empty line and a close before any byte both give
// 0; a close in mid-line returns what has come so far.
int CTcpSocket::ReadLineWithin(std::string& line, int capacity, std::chrono::milliseconds limit,
                               bool* timedOut) {
    line.clear();
    if (capacity < 2) return -1;
    const bool waits = limit.count() >= 0;
    const Deadline deadline = DeadlineIn(limit);
    for (;;) {
        // The same deadline is used before each byte, so it limits the line as a whole and not the
        // gap between bytes.
        if (waits) {
            int ready = WaitReadable(deadline);
            if (ready < 0) return -1;
            if (ready == 0) {
                if (timedOut != nullptr) *timedOut = true;
                return -1;
            }
        }
        char byte = 0;
        // Reading single bytes takes nothing beyond the line end, so a body that follows the
        // headers is still in the socket for ReceiveAll or ReceiveBulk.
        int received = Receive(&byte, 1);
        if (received == 0) return static_cast<int>(line.size());
        if (received < 0) return -1;
        // Only CR LF ends a line; a lone LF is kept as text.
        if (byte == '\n' && !line.empty() && line.back() == '\r') {
            line.pop_back();
            return static_cast<int>(line.size());
        }
        line += byte;
        // The CR counts towards the capacity too. With capacity 4, "abcd" comes back as "abc", and
        // the rest is left for the next call.
        if (static_cast<int>(line.size()) == capacity - 1) return capacity - 1;
    }
}

int CTcpSocket::ReceiveLoop(char* buffer, int size, int seconds, int piece, int report) {
    // This pause precedes the deadline's start, so it does not use up the caller's seconds.
    m_clock.Sleep(std::chrono::milliseconds(1000));
    const Deadline deadline = DeadlineIn(std::chrono::seconds(seconds));
    int total = 0;
    while (total < size) {
        int ready = WaitReadable(deadline);
        if (ready < 0) return -1;
        // A time-out, like a close below, ends the loop with the bytes received so far. Callers
        // must compare the total with the size they asked for, as -1 is for errors only.
        if (ready == 0) break;
        int want = size - total;
        if (piece > 0 && want > piece) want = piece;
        ssize_t received;
        do {
            // Plain recv and not Receive, which would decipher piece by piece; the callers
            // decipher the buffer once after the loop.
            received = recv(m_hSocket, buffer + total, static_cast<std::size_t>(want), 0);
        } while (received < 0 && errno == EINTR);
        if (received == 0) break;
        if (received < 0) return -1;
        total += static_cast<int>(received);
        // The message carries the running total, not the size of the last piece.
        if (report == 1) PostToWindowByCaption(m_ui, kCommProgressCaption, WM_PRG_STEP, total);
    }
    return total;
}

int CTcpSocket::ReceiveAll(char* buffer, int size, int seconds) {
    if (size < 0) return -1;
    int total = ReceiveLoop(buffer, size, seconds, 0, 0);
    if (total < 0) return -1;
    if (m_pCipher != nullptr && m_pCipher->mode != CipherNone) Decipher(buffer, size);
    return total;
}

int CTcpSocket::ReceiveBulk(char* buffer, int size, int seconds, int report) {
    if (size < 0) return -1;
    int total = ReceiveLoop(buffer, size, seconds, kBulkPiece, report);
    if (total < 0) return -1;
    Decipher(buffer, size);
    return total;
}

int CTcpSocket::SendUntil(const char* data, int len, Deadline deadline) {
    int total = 0;
    while (total < len) {
        pollfd entry{m_hSocket, POLLOUT, 0};
        int ready = poll(&entry, 1, PollMilliseconds(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (ready == 0) return total;  // the send time-out ran out
        if (entry.revents & POLLNVAL) return -1;
        // MSG_DONTWAIT keeps a large send from blocking past the deadline; a full buffer gives
        // EAGAIN and leads back to poll. MSG_NOSIGNAL turns a closed peer into an EPIPE error,
        // where SIGPIPE would end the process.
        ssize_t sent = send(m_hSocket, data + total, static_cast<std::size_t>(len - total),
                            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return -1;
        }
        total += static_cast<int>(sent);
    }
    return total;
}

int CTcpSocket::Send(char* data, int len) {
    if (len < 0) return -1;
    if (m_pCipher != nullptr && m_pCipher->cipher != nullptr && m_pCipher->mode == CipherBoth &&
        len > 0) {
        // Enciphers in place, so the caller's buffer no longer holds the plain text and must not
        // be passed again. Unlike SendBulk, this happens only in mode CipherBoth.
        m_pCipher->cipher->SendEncrypt(m_pCipher->key, len, data, data);
    }
    return SendUntil(data, len, DeadlineIn(std::chrono::seconds(m_nSendSeconds)));
}

int CTcpSocket::SendLine(std::string_view text) {
    // A copy, because Send may overwrite its buffer. The line end joins it so that text and CR LF
    // are enciphered and sent as one message.
    std::string buffer(text);
    buffer += "\r\n";
    return Send(buffer.data(), static_cast<int>(buffer.size()));
}

int CTcpSocket::SendBulk(char* data, int len, int report) {
    if (len < 0) return -1;
    if (m_pCipher != nullptr && m_pCipher->cipher != nullptr && len > 0) {
        // The whole body is enciphered in one call before it is cut into pieces, and all pieces
        // share one deadline.
        m_pCipher->cipher->SendEncrypt(m_pCipher->key, len, data, data);
    }
    const Deadline deadline = DeadlineIn(std::chrono::seconds(m_nSendSeconds));
    int total = 0;
    bool first = true;
    // The first flag lets the loop run once for an empty body too. It also holds back the progress
    // message of the first piece: a body of two and a half pieces reports twice, after the second
    // and third, and one that fits a single piece reports nothing.
    while (total < len || first) {
        int piece = std::min(len - total, kBulkPiece);
        int sent = SendUntil(data + total, piece, deadline);
        if (sent < 0) return sent;
        total += sent;
        if (sent < piece) break;  // the send time-out ran out
        if (!first && report == 1) {
            PostToWindowByCaption(m_ui, kCommProgressCaption, WM_PRG_STEP, total);
        }
        first = false;
    }
    return total;
}

int CTcpSocket::Close() {
    if (m_hSocket == -1) return 1;
    // The shutdown ends the connection even if another descriptor still refers to it, and wakes a
    // thread waiting on it.
    if (m_nType == kSocketTypeStream) shutdown(m_hSocket, SHUT_RDWR);
    close(m_hSocket);
    m_hSocket = -1;
    m_peer = sockaddr_in{};
    return 1;
}

// Hands the open handle to the caller, who must close it; there is no shutdown, so the connection
// lives on. -1 when the object was idle.
int CTcpSocket::Detach() {
    int handle = m_hSocket;
    m_hSocket = -1;
    m_peer = sockaddr_in{};
    return handle;
}

// On a connected socket this is the local address the system uses towards that peer. Empty when
// idle or when the query fails.
std::string CTcpSocket::OwnAddress() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_hSocket == -1 ||
        getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return {};
    return text;
}

int CTcpSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_hSocket == -1 ||
        getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    // After a bind to port 0 this is the port the system chose.
    return ntohs(address.sin_port);
}

std::string CTcpSocket::PeerAddress() const {
    // Uses the address stored by Connect or an accept, so it still answers after the peer has
    // gone. Close and Detach zero the record, whose family then no longer matches, and the result
    // is empty.
    if (m_peer.sin_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &m_peer.sin_addr, text, sizeof text) == nullptr) return {};
    return text;
}

int CTcpSocket::SetKeepAlive(int value) {
    if (m_hSocket == -1) return 0;
    return setsockopt(m_hSocket, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value) == 0 ? 1 : 0;
}
