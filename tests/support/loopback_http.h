// A raw HTTP exchange with a server on this computer, for tests: the request goes out as given,
// the answer is every byte until the server closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

// A connected socket to 127.0.0.1:port, or -1.
inline int ConnectLoopback(int port) {
    int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(handle);
        return -1;
    }
    return handle;
}

inline bool SendAllBytes(int handle, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t sent = send(handle, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

// Everything until the peer closes; stops early (timedOut set) when nothing came for `wait`.
inline std::string ReceiveUntilClosed(int handle, std::chrono::milliseconds wait,
                                      bool* timedOut = nullptr) {
    std::string received;
    if (timedOut != nullptr) *timedOut = false;
    for (;;) {
        pollfd entry{handle, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(wait.count()));
        if (ready <= 0) {
            if (timedOut != nullptr) *timedOut = true;
            return received;
        }
        char piece[8192];
        ssize_t n = recv(handle, piece, sizeof piece, 0);
        if (n <= 0) return received;
        received.append(piece, static_cast<std::size_t>(n));
    }
}

// Sends the request and returns the whole answer ("" when the server closed without one).
inline std::string HttpExchange(int port, const std::string& request,
                                std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    int handle = ConnectLoopback(port);
    if (handle < 0) return "(no connection)";
    std::string answer = SendAllBytes(handle, request) ? ReceiveUntilClosed(handle, wait) : "";
    close(handle);
    return answer;
}

// True when a connection to 127.0.0.1:port is accepted.
inline bool AcceptsConnections(int port) {
    int handle = ConnectLoopback(port);
    if (handle < 0) return false;
    close(handle);
    return true;
}

// A GET as a browser sends it (with a Host header); up to 30 s of silence are waited out.
inline std::string HttpGet(int port, const std::string& path) {
    return HttpExchange(
        port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
        std::chrono::seconds(30));
}

// A form posted as the editor pages post it (application/x-www-form-urlencoded).
inline std::string HttpPostForm(int port, const std::string& path, const std::string& body) {
    return HttpExchange(port,
                        "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body,
                        std::chrono::seconds(30));
}

// The body of an answer: what follows the first empty line.
inline std::string AnswerBody(const std::string& answer) {
    std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
