#include "link/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = errno;
        return false;
    }
    bool connected =
        connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    error = connected ? 0 : errno;
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{handle, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&entry, 1, seconds * 1000);
        } while (ready < 0 && errno == EINTR);
        error = ready == 0 ? ETIMEDOUT : ready < 0 ? errno : 0;
        socklen_t length = sizeof error;
        if (ready > 0 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        connected = ready > 0 && error == 0;
    }
    if (fcntl(handle, F_SETFL, flags) != 0) return false;
    return connected;
}

}  // namespace

int SocketsStartup() { return 0; }
int SocketsCleanup() { return 0; }

CTcpSocket::CTcpSocket(UiPort& ui, Clock& clock)
    : m_ui(ui), m_clock(clock), m_startHelper(StartHelperProgram) {}

CTcpSocket::~CTcpSocket() { Close(); }

int CTcpSocket::Create(int type) {
    if (m_hSocket != -1) return 0;
    m_nType = type;
    m_hSocket = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return m_hSocket == -1 ? 0 : 1;
}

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
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return ListenStep::Bind;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(params.port);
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
        result = {ListenFailure::Create, EBADF};
    } else {
        ListenStep step = BindAndListen(m_hSocket, params);
        if (step == ListenStep::Done) return 1;
        result = {step == ListenStep::Bind ? ListenFailure::Bind : ListenFailure::Listen, errno};
    }
    if (failure != nullptr) *failure = result;
    return 0;
}

int CTcpSocket::AcceptInto(CTcpSocket& out) {
    if (m_hSocket == -1 || out.m_hSocket != -1) return 0;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int handle;
    do {
        handle = accept4(m_hSocket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return 0;
    out.m_hSocket = handle;
    out.m_peer = peer;
    out.m_nType = m_nType;
    return 1;
}

int CTcpSocket::Accept(CTcpSocket& out) { return AcceptInto(out); }

int CTcpSocket::AcceptWait(CTcpSocket& out, int seconds) {
    if (m_hSocket == -1 || out.m_hSocket != -1) return 0;
    if (WaitReadable(seconds) != 1) return 0;
    return AcceptInto(out);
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
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string subject = hostText + ":" + std::to_string(port);
    const int resolved = getaddrinfo(hostText.c_str(), nullptr, &hints, &found);
    if (resolved != 0 || found == nullptr) {
        NoteFailureText(subject,
                        resolved == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(resolved));
        if (found != nullptr) freeaddrinfo(found);
        return 0;
    }
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    int error = 0;
    if (!ConnectWithin(m_hSocket, address, kConnectWaitSeconds, error)) {
        NoteFailure(subject, error);
        return 0;
    }
    ClearFailureReason();
    return 1;
}

int CTcpSocket::WaitReadable(int seconds) {
    for (;;) {
        pollfd entry{m_hSocket, POLLIN, 0};
        int ready = poll(&entry, 1, seconds > 0 ? seconds * 1000 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (ready == 0) return 0;
        if (entry.revents & POLLNVAL) return -1;
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) return 1;
        m_clock.Sleep(std::chrono::milliseconds(50));
    }
}

void CTcpSocket::Decipher(char* buffer, int size) {
    if (m_pCipher == nullptr || m_pCipher->cipher == nullptr || size <= 0) return;
    m_pCipher->cipher->RecvDecrypt(m_pCipher->key, size, buffer, buffer);
}

int CTcpSocket::Receive(char* buffer, int size) {
    if (size <= 0) return -1;
    ssize_t received;
    do {
        received = recv(m_hSocket, buffer, static_cast<std::size_t>(size), 0);
    } while (received < 0 && errno == EINTR);
    if (m_pCipher != nullptr && m_pCipher->mode != CipherNone) Decipher(buffer, size);
    return static_cast<int>(received);
}

int CTcpSocket::ReadLine(std::string& line, int capacity, int* timeoutSeconds) {
    line.clear();
    if (capacity < 2) return -1;
    for (;;) {
        if (timeoutSeconds != nullptr) {
            int ready = WaitReadable(*timeoutSeconds);
            if (ready < 0) return -1;
            if (ready == 0) {
                *timeoutSeconds = -1;
                return -1;
            }
        }
        char byte = 0;
        int received = Receive(&byte, 1);
        if (received == 0) return static_cast<int>(line.size());
        if (received < 0) return -1;
        if (byte == '\n' && !line.empty() && line.back() == '\r') {
            line.pop_back();
            return static_cast<int>(line.size());
        }
        line += byte;
        if (static_cast<int>(line.size()) == capacity - 1) return capacity - 1;
    }
}

int CTcpSocket::ReceiveLoop(char* buffer, int size, int seconds, int piece, int report) {
    m_clock.Sleep(std::chrono::milliseconds(1000));
    int total = 0;
    while (total < size) {
        int ready = WaitReadable(seconds);
        if (ready < 0) return -1;
        if (ready == 0) break;
        int want = size - total;
        if (piece > 0 && want > piece) want = piece;
        ssize_t received;
        do {
            received = recv(m_hSocket, buffer + total, static_cast<std::size_t>(want), 0);
        } while (received < 0 && errno == EINTR);
        if (received == 0) break;
        if (received < 0) return -1;
        total += static_cast<int>(received);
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

namespace {

int SendOnce(int handle, const char* data, int len) {
    ssize_t sent;
    do {
        sent = send(handle, data, static_cast<std::size_t>(len), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<int>(sent);
}

}  // namespace

int CTcpSocket::Send(char* data, int len) {
    if (len < 0) return -1;
    if (m_pCipher != nullptr && m_pCipher->cipher != nullptr && m_pCipher->mode == CipherBoth &&
        len > 0) {
        m_pCipher->cipher->SendEncrypt(m_pCipher->key, len, data, data);
    }
    return SendOnce(m_hSocket, data, len);
}

int CTcpSocket::SendLine(std::string_view text) {
    std::string buffer(text);
    buffer += "\r\n";
    return Send(buffer.data(), static_cast<int>(buffer.size()));
}

int CTcpSocket::SendBulk(char* data, int len, int report) {
    if (len < 0) return -1;
    if (m_pCipher != nullptr && m_pCipher->cipher != nullptr && len > 0) {
        m_pCipher->cipher->SendEncrypt(m_pCipher->key, len, data, data);
    }
    int total = 0;
    int first = len < kBulkPiece ? len : kBulkPiece;
    int sent = SendOnce(m_hSocket, data, first);
    if (sent < 0) return sent;
    total = sent;
    while (total < len) {
        int piece = len - total < kBulkPiece ? len - total : kBulkPiece;
        sent = SendOnce(m_hSocket, data + total, piece);
        if (sent < 0) return sent;
        total += sent;
        if (report == 1) PostToWindowByCaption(m_ui, kCommProgressCaption, WM_PRG_STEP, total);
    }
    return total;
}

int CTcpSocket::Close() {
    if (m_hSocket == -1) return 1;
    if (m_nType == kSocketTypeStream) shutdown(m_hSocket, SHUT_RDWR);
    close(m_hSocket);
    m_hSocket = -1;
    m_peer = sockaddr_in{};
    return 1;
}

int CTcpSocket::Detach() {
    int handle = m_hSocket;
    m_hSocket = -1;
    m_peer = sockaddr_in{};
    return handle;
}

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
    return ntohs(address.sin_port);
}

std::string CTcpSocket::PeerAddress() const {
    if (m_peer.sin_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &m_peer.sin_addr, text, sizeof text) == nullptr) return {};
    return text;
}

int CTcpSocket::SetKeepAlive(int value) {
    if (m_hSocket == -1) return 0;
    return setsockopt(m_hSocket, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value) == 0 ? 1 : 0;
}
