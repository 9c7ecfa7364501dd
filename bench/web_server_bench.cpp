// The editor server's cost: a 100 KB file and a 12 KB generated script fetched over loopback,
// beside a plain loopback server that sends the same bytes. The server runs once with the fake
// clock (its designed pauses, 100 ms after every ten blocks of 1024 bytes, cost nothing: the
// server's own work) and once with the real clock (what a browser waits).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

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

        EditorHooks hooks;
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

void BM_EditorServerFile_WithPauses(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/big.txt", kFileBytes);
}
BENCHMARK(BM_EditorServerFile_WithPauses)
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_EditorServerScript_WithPauses(benchmark::State& state) {
    RealClock clock;
    CServedFiles served(clock);
    Fetch(state, served.Port(), "/hoshu/16tansyuku_01m.js?1", kScriptBytes);
}
BENCHMARK(BM_EditorServerScript_WithPauses)
    ->UseRealTime()
    ->Iterations(5)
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
