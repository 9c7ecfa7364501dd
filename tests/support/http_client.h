// A plain HTTP/1.0 client for tests: one request on a fresh loopback connection, the answer read
// to the end of the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

// Sends the request bytes to 127.0.0.1:port and returns everything the server sent until it
// closed the connection (at most 30 s of silence). Empty when no connection could be made.
inline std::string HttpExchange(int port, const std::string& request) {
    int handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle < 0) return {};
    timeval timeout{30, 0};
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(handle, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t got;
        while ((got = recv(handle, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, got);
    }
    close(handle);
    return answer;
}

// True when a connection to 127.0.0.1:port is accepted.
inline bool AcceptsConnections(int port) {
    int handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted =
        connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(handle);
    return accepted;
}

inline std::string HttpGet(int port, const std::string& path) {
    return HttpExchange(
        port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
}

// A form posted as the editor pages post it (application/x-www-form-urlencoded).
inline std::string HttpPostForm(int port, const std::string& path, const std::string& body) {
    return HttpExchange(port, "POST " + path +
                                  " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                  "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                  "Content-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body);
}
