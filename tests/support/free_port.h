// A loopback TCP port for a test, so that test runs never collide with each other or with a
// real service.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A port that was free a moment ago (bound to port 0 on loopback and released); 0 when none
// could be had.
inline int FreePort() {
    int handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(handle);
    return port;
}
