// CRequestReader: reads one browser request from a connected socket before the server takes the
// data lock: lines against a deadline, then the body with a time-out per wait.
#pragma once

#include <chrono>
#include <string>

class CRequestReader {
  public:
    explicit CRequestReader(int handle) : m_handle(handle) {}

    enum class Result { Line, Closed, TimedOut };

    // Reads a line that ends with CR LF (not stored) or at the end of the data, or stops after
    // capacity - 1 bytes (the rest stays for the next call). Closed when the peer closed before
    // any byte; TimedOut when the deadline passed first or the socket failed.
    Result ReadLine(std::string& line, int capacity,
                    std::chrono::steady_clock::time_point deadline);
    // Reads up to size bytes into body, each wait at most waitSeconds. Stops early at the end of
    // the data or a wait that ran out (what came is kept).
    void ReadBody(std::string& body, int size, int waitSeconds);

  private:
    // 1 data buffered, 0 peer closed, -1 time-out or error.
    int Fill(int timeoutMilliseconds);

    int m_handle;
    std::string m_buffer;
    std::size_t m_pos = 0;
};
