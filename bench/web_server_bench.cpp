// The editor server's cost: a 100 KB file and a 12 KB generated script fetched over loopback,
// beside a plain loopback server that sends the same bytes, and a posted sub-page answered with
// See Other (from the body's last byte to the answer; goal 50 ms), and a page's burst of scripts
// with and without someone else holding the data lock. The server runs once with the
// fake clock and once with the real clock: the server makes no pause of its own, so the two agree.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/stoppable_listener.h"
#include "platform/clock.h"
#include "platform/silent_ui_port.h"
#include "platform/temp_file.h"
#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "web/easy_http_server.h"

namespace {

constexpr std::size_t kFileBytes = 100 * 1024;
constexpr std::size_t kScriptBytes = 12 * 1024;

// The page's own scripts, each a file of the document root.
constexpr int kPageScripts = 6;
constexpr std::size_t kPageScriptBytes = 8 * 1024;

std::string PageScriptName(int i) { return "page" + std::to_string(i) + ".js"; }

std::string Bytes(std::size_t size, char fill) {
    std::string bytes(size, fill);
    for (std::size_t i = 0; i < size; i += 64) bytes[i] = '\n';
    return bytes;
}

// The document root with the 100 KB file, and the server that serves it.
class CServedFiles {
  public:
    explicit CServedFiles(Clock& clock) {
        std::filesystem::path marker =
            CreateUniqueTempFile(std::filesystem::temp_directory_path(), "vornex-bench-", "");
        m_root = marker.string() + ".d";
        std::filesystem::create_directories(m_root);
        std::filesystem::remove(marker);
        std::FILE* file = std::fopen((m_root / "big.txt").c_str(), "wb");
        std::string bytes = Bytes(kFileBytes, 'f');
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        file = std::fopen((m_root / "16tansyuku_01m.html").c_str(), "wb");
        std::fputs("page", file);
        std::fclose(file);
        std::filesystem::create_directories(m_root / "common");
        for (int i = 0; i < kPageScripts; ++i) {
            file = std::fopen((m_root / "common" / PageScriptName(i)).c_str(), "wb");
            bytes = Bytes(kPageScriptBytes, 'p');
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }

        EditorHooks hooks;
        hooks.DecodeForm = [](const std::string&) {};
        hooks.ProduceScript = [](const std::string&, const std::string&, int&,
                                 std::string& script) {
            script = Bytes(kScriptBytes, 's');
            return true;
        };
        m_server = std::make_unique<CEasyHttpServer>(m_ui, clock, m_dataLock, hooks);
        m_server->SetPort(0);
        m_server->SetDocumentRoot(m_root.string());
        m_server->Start();
    }
    ~CServedFiles() {
        m_server->Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    int Port() const { return m_server->Port(); }
    std::mutex& DataLock() { return m_dataLock; }

  private:
    CSilentUiPort m_ui;
    std::mutex m_dataLock;
    std::filesystem::path m_root;
    std::unique_ptr<CEasyHttpServer> m_server;
};

// A plain loopback server: reads a request up to its empty line and sends the bytes at once.
class CPlainServer {
  public:
    explicit CPlainServer(std::string bytes)
        : m_bytes(std::move(bytes)), m_listener(m_ui, m_clock) {
        m_listener.Open({0, 64, kLoopbackAddress});
        m_thread = std::thread([this] {
            for (;;) {
                CTcpSocket connection(m_ui, m_clock);
                if (!m_listener.Accept(connection)) return;
                std::string request;
                char piece[4096];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = recv(connection.Handle(), piece, sizeof piece, 0);
                    if (n <= 0) break;
                    request.append(piece, static_cast<std::size_t>(n));
                }
                std::string answer =
                    "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(m_bytes.size()) +
                    "\r\n\r\n" + m_bytes;
                SendAllBytes(connection.Handle(), answer);
                m_listener.ReleaseAndClose(connection);
            }
        });
    }
    ~CPlainServer() {
        m_listener.Stop();
        m_thread.join();
    }
    int Port() const { return m_listener.Port(); }

  private:
    std::string m_bytes;
    CSilentUiPort m_ui;
    RealClock m_clock;
    CStoppableListener m_listener;
    std::thread m_thread;
};

void Fetch(benchmark::State& state, int port, const std::string& target, std::size_t expected) {
    const std::string request =
        "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    for (auto _ : state) {
        std::string answer = HttpExchange(port, request);
        if (AnswerBody(answer).size() != expected) {
            state.SkipWithError("short answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * expected));
}

void BM_EditorServerFile_NoPauses(benchmark::State& state) {
    FakeClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/big.txt", kFileBytes);
}
BENCHMARK(BM_EditorServerFile_NoPauses)->UseRealTime();

void BM_EditorServerScript_NoPauses(benchmark::State& state) {
    FakeClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/hoshu/16tansyuku_01m.js?1", kScriptBytes);
}
BENCHMARK(BM_EditorServerScript_NoPauses)->UseRealTime();

void BM_EditorServerFile_RealClock(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/big.txt", kFileBytes);
}
BENCHMARK(BM_EditorServerFile_RealClock)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_EditorServerScript_RealClock(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/hoshu/16tansyuku_01m.js?1", kScriptBytes);
}
BENCHMARK(BM_EditorServerScript_RealClock)
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A sub-page's form (300 fields) posted as the browser posts it; the time runs from the moment
// its last byte was handed to the system to the arrival of the 303.
void BM_EditorServerForm_SeeOther(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    std::string body;
    for (int entry = 100; entry < 150; ++entry) {
        for (int item = 1; item <= 6; ++item) {
            if (!body.empty()) body += '&';
            body += "m070_0" + std::to_string(entry) + "n" + std::to_string(item) + "=0311100" +
                    std::to_string(entry);
        }
    }
    const std::string request =
        "POST /16tansyuku_01m.html?3 HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(served.Port()) +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    double longest = 0;
    for (auto _ : state) {
        int handle = ConnectLoopback(served.Port());
        if (handle < 0 || !SendAllBytes(handle, request)) {
            state.SkipWithError("not sent");
            break;
        }
        auto sent = std::chrono::steady_clock::now();
        std::string answer = ReceiveUntilClosed(handle, std::chrono::seconds(10));
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - sent;
        close(handle);
        longest = std::max(longest, took.count());
        if (!answer.starts_with("HTTP/1.0 303 See Other\r\n")) {
            state.SkipWithError("not answered 303");
            break;
        }
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_EditorServerForm_SeeOther)
    ->UseRealTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// What a page asks at once: its six scripts (files) and its value script, each on its own
// connection, as a browser sends them. With an argument n > 0, someone else (the GUI, the link)
// holds the data lock for n ms from the start of each burst. Counters: the mean time for a file
// and for the value script, from the burst's start to the whole answer.
void BM_EditorServerPageBurst(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    const auto held = std::chrono::milliseconds(state.range(0));
    const std::string host = " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(served.Port());
    double files = 0;
    double scripts = 0;
    for (auto _ : state) {
        std::unique_lock lock(served.DataLock(), std::defer_lock);
        if (held.count() > 0) lock.lock();
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> failed{false};
        auto fetch = [&](const std::string& target, std::size_t expected, double& sum) {
            std::string answer = HttpExchange(served.Port(), "GET " + target + host + "\r\n\r\n");
            if (AnswerBody(answer).size() != expected) failed = true;
            std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            sum += took.count();
        };
        std::vector<double> sums(kPageScripts + 1, 0.0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kPageScripts; ++i) {
            threads.emplace_back(fetch, "/common/" + PageScriptName(i), kPageScriptBytes,
                                 std::ref(sums[static_cast<std::size_t>(i)]));
        }
        threads.emplace_back(fetch, "/16tansyuku_01m.js?3", kScriptBytes, std::ref(sums.back()));
        if (lock.owns_lock()) {
            std::this_thread::sleep_until(start + held);
            lock.unlock();
        }
        for (std::thread& thread : threads) thread.join();
        if (failed) {
            state.SkipWithError("short answer");
            break;
        }
        for (int i = 0; i < kPageScripts; ++i) files += sums[static_cast<std::size_t>(i)];
        scripts += sums.back();
    }
    const double bursts =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["file_ms"] = files / (bursts * kPageScripts);
    state.counters["value_script_ms"] = scripts / bursts;
}
BENCHMARK(BM_EditorServerPageBurst)
    ->Arg(0)
    ->Arg(20)
    ->UseRealTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);

void BM_PlainLoopbackFile(benchmark::State& state) {
    CPlainServer plain(Bytes(kFileBytes, 'f'));
    Fetch(state, plain.Port(), "/big.txt", kFileBytes);
}
BENCHMARK(BM_PlainLoopbackFile)->UseRealTime();

void BM_PlainLoopbackScript(benchmark::State& state) {
    CPlainServer plain(Bytes(kScriptBytes, 's'));
    Fetch(state, plain.Port(), "/script.js", kScriptBytes);
}
BENCHMARK(BM_PlainLoopbackScript)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
