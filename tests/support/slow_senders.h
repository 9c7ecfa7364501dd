// Connections of another program that send their requests slowly, for tests and benchmarks of
// the editor's server: some that sent the headers of a large form and trickle its body, some
// that trickle their headers; every one gets one more byte each interval until the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.h"

class CSlowSenders {
  public:
    // `formHead` is the request line and headers of a form whose body is to be trickled. The
    // trickle runs while the connections are opened; one the server does not take within half
    // a second is left out.
    CSlowSenders(int port, const std::string& formHead, int bodies, int headers,
                 std::chrono::milliseconds interval) {
        m_trickle = std::thread([this, interval] {
            const auto step = std::chrono::milliseconds(50);
            while (!m_done) {
                {
                    std::lock_guard lock(m_mutex);
                    for (int handle : m_handles) SendAllBytes(handle, "a");
                }
                for (auto waited = step; waited <= interval && !m_done; waited += step) {
                    std::this_thread::sleep_for(step);
                }
            }
        });
        for (int i = 0; i < bodies + headers; ++i) {
            int handle = ConnectWithin(port, 500);
            if (handle < 0) continue;
            SendAllBytes(handle, i < bodies ? formHead + "a" : "GET / HTTP/1.0\r\nX-Slow: ");
            std::lock_guard lock(m_mutex);
            m_handles.push_back(handle);
        }
    }
    ~CSlowSenders() {
        m_done = true;
        m_trickle.join();
        for (int handle : m_handles) close(handle);
    }
    CSlowSenders(const CSlowSenders&) = delete;
    CSlowSenders& operator=(const CSlowSenders&) = delete;

    // The connections that were opened.
    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_handles.size();
    }

  private:
    // A connection to 127.0.0.1:port made within the milliseconds, or -1.
    static int ConnectWithin(int port, int milliseconds) {
        int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (handle < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        int error = 0;
        socklen_t size = sizeof error;
        pollfd entry{handle, POLLOUT, 0};
        if ((connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
             (errno != EINPROGRESS || poll(&entry, 1, milliseconds) != 1 ||
              getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)) ||
            fcntl(handle, F_SETFL, 0) != 0) {
            close(handle);
            return -1;
        }
        return handle;
    }

    std::mutex m_mutex;
    std::vector<int> m_handles;
    std::atomic<bool> m_done{false};
    std::thread m_trickle;
};
