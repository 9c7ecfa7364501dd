// CRequestReader: reads one browser request from a connected socket before the server takes the
// data lock: lines and body against one deadline for the whole request.
#pragma once

#include <chrono>
#include <string>

class CRequestReader {
  public:
    explicit CRequestReader(int handle) : m_handle(handle) {}

    enum class Result { Line, Closed, TimedOut, TooLong };

    // Reads a line that ends with CR LF (not stored) or at the end of the data. TooLong when
    // capacity - 1 bytes came without its end (a line is never read as two); Closed when the peer
    // closed before any byte; TimedOut when the deadline passed first or the socket failed.
    Result ReadLine(std::string& line, int capacity,
                    std::chrono::steady_clock::time_point deadline);
    // Reads exactly size bytes into body before the deadline, no wait longer than waitSeconds.
    // False when the body did not arrive whole (end of the data, a wait or the deadline ran out).
    bool ReadBody(std::string& body, int size, int waitSeconds,
                  std::chrono::steady_clock::time_point deadline);

  private:
    // 1 data buffered, 0 peer closed, -1 time-out or error.
    int Fill(int timeoutMilliseconds);

    int m_handle;
    std::string m_buffer;
    std::size_t m_pos = 0;
};
