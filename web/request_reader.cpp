/*
 * Reads lines and a body from one socket through a shared buffer. ReadLine and ReadBody first use
 * up what m_buffer holds from m_pos on and call Fill only when nothing is left, so body bytes that
 * arrived together with a header line are kept for ReadBody. One request therefore has to be read
 * through one object, in the order of its bytes.
 */
#include "web/request_reader.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

int CRequestReader::Fill(int timeoutMilliseconds) {
    if (m_pos >= m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    pollfd entry{m_handle, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return -1;
    char piece[4096];
    ssize_t received;
    do {
        received = recv(m_handle, piece, sizeof piece, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) return -1;
    if (received == 0) return 0;
    m_buffer.append(piece, static_cast<std::size_t>(received));
    return 1;
}

namespace {

// Milliseconds left until the deadline; 0 once it has passed.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Not negative, since poll takes a negative time-out as waiting without end; a rest below one
    // millisecond is cut to 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

CRequestReader::Result CRequestReader::ReadLine(std::string& line, int capacity,
                                                std::chrono::steady_clock::time_point deadline) {
    line.clear();
    for (;;) {
        while (m_pos < m_buffer.size()) {
            char byte = m_buffer[m_pos++];
            // The CR is looked for in line, not in the buffer, so a CR LF split over two receives
            // is still found. A lone CR or LF is stored like any other byte.
            if (byte == '\n' && !line.empty() && line.back() == '\r') {
                line.pop_back();
                return Result::Line;
            }
            // At most capacity - 1 bytes before the CR.
            if (static_cast<int>(line.size()) >= capacity) return Result::TooLong;
            line += byte;
        }
        int left = MillisecondsLeft(deadline);
        if (left == 0) return Result::TimedOut;
        int filled = Fill(left);
        if (filled < 0) return Result::TimedOut;
        if (filled == 0) return line.empty() ? Result::Closed : Result::Line;
    }
}

bool CRequestReader::ReadBody(std::string& body, int size, int waitSeconds,
                              std::chrono::steady_clock::time_point deadline) {
    body.clear();
    body.reserve(static_cast<std::size_t>(size));
    while (static_cast<int>(body.size()) < size) {
        if (m_pos < m_buffer.size()) {
            // Takes no more than the body still needs; bytes after it stay buffered.
            std::size_t take =
                std::min(m_buffer.size() - m_pos, static_cast<std::size_t>(size) - body.size());
            body.append(m_buffer, m_pos, take);
            m_pos += take;
            continue;
        }
        int left = MillisecondsLeft(deadline);
        // A waitSeconds of 0 or less leaves the deadline as the only bound.
        if (waitSeconds > 0) left = std::min(left, waitSeconds * 1000);
        if (left == 0 || Fill(left) <= 0) return false;
    }
    return true;
}
