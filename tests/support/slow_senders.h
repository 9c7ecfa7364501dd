// Connections of another program that send their requests slowly, for tests and benchmarks of
// the editor's server: some that sent the headers of a large form and trickle its body, some
// that trickle their headers; every one gets one more byte each interval until the object goes.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.h"

class CSlowSenders {
  public:
    // `formHead` is the request line and headers of a form whose body is to be trickled.
    CSlowSenders(int port, const std::string& formHead, int bodies, int headers,
                 std::chrono::milliseconds interval) {
        for (int i = 0; i < bodies + headers; ++i) {
            int handle = ConnectLoopback(port);
            if (handle < 0) break;
            SendAllBytes(handle, i < bodies ? formHead + "a" : "GET / HTTP/1.0\r\nX-Slow: ");
            m_handles.push_back(handle);
        }
        m_trickle = std::thread([this, interval] {
            const auto step = std::chrono::milliseconds(50);
            while (!m_done) {
                for (int handle : m_handles) SendAllBytes(handle, "a");
                for (auto waited = step; waited <= interval && !m_done; waited += step) {
                    std::this_thread::sleep_for(step);
                }
            }
        });
    }
    ~CSlowSenders() {
        m_done = true;
        m_trickle.join();
        for (int handle : m_handles) close(handle);
    }
    CSlowSenders(const CSlowSenders&) = delete;
    CSlowSenders& operator=(const CSlowSenders&) = delete;

    // The connections that were opened.
    std::size_t Count() const { return m_handles.size(); }

  private:
    std::vector<int> m_handles;
    std::atomic<bool> m_done{false};
    std::thread m_trickle;
};
