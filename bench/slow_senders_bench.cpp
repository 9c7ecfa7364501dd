// The editor server beside other programs of this computer: how long the browser waits for a
// page while 64 connections trickle 1 MB bodies and 200 trickle their headers, and how much
// memory stays resident after 64 bodies of 1 MB were posted at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/silent_ui_port.h"
#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "support/slow_senders.h"
#include "support/temp_dir.h"
#include "web/easy_http_server.h"

namespace {

using namespace std::chrono_literals;

// A field of /proc/self/status in MB (VmRSS, VmHWM).
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

class CBenchServer {
  public:
    explicit CBenchServer(Clock& clock) {
        WriteFileBytes(m_dir / "hoshu.html", "start");
        WriteFileBytes(m_dir / "16tansyuku_01m.html", "page");
        EditorHooks hooks;
        hooks.DecodeForm = [](const std::string&) {};
        m_server = std::make_unique<CEasyHttpServer>(m_ui, clock, m_dataLock, hooks);
        m_server->SetPort(0);
        m_server->SetDocumentRoot(m_dir.Path().string());
        m_server->SetIndexFile("hoshu.html");
        m_server->Start();
    }
    ~CBenchServer() { m_server->Stop(); }
    int Port() const { return m_server->Port(); }
    std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(Port()) + "\r\n"; }
    std::string FormHead(std::size_t length) const {
        return "POST /16tansyuku_01m.html HTTP/1.0\r\n" + Host() +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }

  private:
    TempDir m_dir;
    CSilentUiPort m_ui;
    std::mutex m_dataLock;
    std::unique_ptr<CEasyHttpServer> m_server;
};

void BM_BrowserGetBesideSlowSenders(benchmark::State& state) {
    RealClock clock;
    CBenchServer server(clock);
    CSlowSenders slow(server.Port(), server.FormHead(1024000), 64, 200, 5s);
    double longest = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::string answer =
            HttpExchange(server.Port(), "GET / HTTP/1.0\r\n" + server.Host() + "\r\n", 30s);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        if (AnswerBody(answer) != "start") {
            state.SkipWithError("not answered");
            break;
        }
    }
    state.counters["longest_ms"] = longest;
    state.counters["slow_connections"] = static_cast<double>(slow.Count());
}
BENCHMARK(BM_BrowserGetBesideSlowSenders)
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_ResidentAfterLargeBodies(benchmark::State& state) {
    FakeClock clock;  // no designed waits: the bodies are taken as fast as they come
    CBenchServer server(clock);
    const std::string body(1024000, 'a');
    for (auto _ : state) {
        state.counters["rss_before_mb"] = StatusMegabytes("VmRSS");
        std::vector<std::thread> senders;
        for (int i = 0; i < 64; ++i) {
            // Head and body sent apart, so that the senders themselves hold no copy.
            senders.emplace_back([&] {
                int handle = ConnectLoopback(server.Port());
                if (handle < 0) return;
                if (SendAllBytes(handle, server.FormHead(body.size())) &&
                    SendAllBytes(handle, body)) {
                    ReceiveUntilClosed(handle, 30s);
                }
                close(handle);
            });
        }
        for (std::thread& sender : senders) sender.join();
        std::this_thread::sleep_for(500ms);  // the last workers end
        state.counters["rss_after_mb"] = StatusMegabytes("VmRSS");
        state.counters["rss_peak_mb"] = StatusMegabytes("VmHWM");
    }
}
BENCHMARK(BM_ResidentAfterLargeBodies)->UseRealTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
