/*
 * Moves whole packets, and sometimes one open descriptor, between two processes over a Unix socket
 * pair. Sender and receiver repeat a system call that a signal broke off, and both treat a packet
 * as whole or failed, with nothing in between. A descriptor that comes out of a receive belongs to
 * the caller, who has to close it.
 */
#include "operations/backup_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

bool CreateBackupChannel(int (&ends)[2]) {
    // Without close-on-exec, a program started later would inherit these ends and hold the channel
    // open after its real owner had gone, so the close would not be noticed.
    return socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0;
}

bool SendChannelPacket(int fd, std::string_view bytes, int passFd) {
    // An empty packet would reach the receiver as a zero-byte read, which there means that the
    // other end closed.
    if (bytes.size() > kMaxChannelPacket || bytes.empty()) return false;
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd != -1) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
    }
    ssize_t sent;
    do {
        sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(bytes.size());
}

int ReceiveChannelPacket(int fd, std::string& bytes, int* passedFd, int timeoutMs) {
    if (passedFd != nullptr) *passedFd = -1;
    pollfd entry{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return -1;
    std::vector<char> buffer(kMaxChannelPacket);
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do {
        // The passed descriptor arrives as a new one in this process, marked close-on-exec from
        // the start.
        received = recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received < 0) return -1;
    int passed = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
        }
    }
    // A caller that gave no place for a descriptor cannot close it, so it is closed here and does
    // not leak.
    if (passedFd != nullptr) {
        *passedFd = passed;
    } else if (passed != -1) {
        close(passed);
    }
    if (received == 0) return 0;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (passedFd != nullptr && *passedFd != -1) close(*passedFd);
        if (passedFd != nullptr) *passedFd = -1;
        return -1;
    }
    bytes.assign(buffer.data(), static_cast<std::size_t>(received));
    return 1;
}
