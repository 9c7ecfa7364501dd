// The tool's own cost of a phone book read: a whole read against the simulated main unit on
// loopback with the fake clock (so none of the protocol's pauses count), beside a plain copy of
// the same document bytes over a loopback TCP connection. Both report wall time ("Time") and
// the CPU time of the whole process, every thread counted ("CPU"). The read also names the
// share of its wall time spent in fsync (the work and temporary files are each made durable
// before they replace the old ones): fsync_ms and fsync_calls per read, fsync_share of the
// wall time. It also counts the receives (recv calls) of the process per read, the tool's and the
// simulated main unit's together: recv_calls. The executable is linked with --wrap=fsync and
// --wrap=recv for those counts.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "link/main_unit_link.h"
#include "paired_figures.h"
#include "platform/clock.h"
#include "platform/file_bytes.h"
#include "platform/silent_ui_port.h"
#include "platform/temp_file.h"
#include "sim/main_unit_sim.h"
#include "sim/sample_data.h"
#include "sim/sim_documents.h"
#include "support/fake_clock.h"
#include "support/free_port.h"

// Every fsync of the process goes through here (the linker's --wrap), timed.
std::atomic<long long> g_fsyncNanoseconds{0};
std::atomic<long long> g_fsyncCalls{0};
std::atomic<long long> g_recvCalls{0};
extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
    auto start = std::chrono::steady_clock::now();
    int result = __real_fsync(fd);
    g_fsyncNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
    ++g_fsyncCalls;
    return result;
}

// Every recv of the process goes through here too, counted.
extern "C" ssize_t __real_recv(int fd, void* buffer, size_t size, int flags);
extern "C" ssize_t __wrap_recv(int fd, void* buffer, size_t size, int flags) {
    ++g_recvCalls;
    return __real_recv(fd, buffer, size, flags);
}

namespace {

// Finds the progress window, so that the link's progress posts are made, and drops them.
class CBenchUiPort : public CSilentUiPort {
  public:
    WindowHandle FindWindow(std::string_view) override { return 1; }
    bool PostMessage(WindowHandle, unsigned, long) override { return true; }
};

// A fresh folder under the system's temporary folder, removed at the end.
class CBenchFolder {
  public:
    CBenchFolder() {
        std::filesystem::path marker =
            CreateUniqueTempFile(std::filesystem::temp_directory_path(), "vornex-bench-", "");
        m_path = marker.string() + ".d";
        std::filesystem::create_directories(m_path);
        std::filesystem::remove(marker);
    }
    ~CBenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// The bytes of the two documents a phone book read carries.
std::size_t PhoneBookDocumentBytes(const std::filesystem::path& simData) {
    std::size_t total = 0;
    for (const char* name : {"sys-tan.txt", "naisen.txt"}) {
        auto document = BuildDownloadDocument(name, ReadWholeFile(simData / name).value_or(""));
        if (document) total += document->size();
    }
    return total;
}

void BM_PhoneBookReadAgainstSimulatedMainUnit(benchmark::State& state) {
    CBenchFolder simData;
    CBenchFolder work;
    FakeClock clock;
    CBenchUiPort ui;
    int toolPort = FreePort();

    SimOptions options;
    options.listenPort = 0;
    options.password = "1234";
    options.callbackPort = static_cast<std::uint16_t>(toolPort);
    options.dataFolder = simData.Path();
    CMainUnitSim sim(options, clock);
    std::string error;
    if (!sim.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim.StartThread();

    CMainUnitLink link(ui, clock);
    link.SetHost("127.0.0.1", sim.Port());
    link.SetListenPort(toolPort);
    link.SetPassword("1234");
    link.SetWorkFolder(work.Path().string());
    link.SetHelperStarter([](const std::vector<std::string>&) { return true; });

    g_fsyncNanoseconds = 0;
    g_fsyncCalls = 0;
    g_recvCalls = 0;
    auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (link.ReadPhoneBook() != 0) {
            state.SkipWithError("phone book read failed");
            break;
        }
    }
    double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    double fsyncMs = static_cast<double>(g_fsyncNanoseconds.load()) / 1e6;
    state.counters["fsync_ms"] = benchmark::Counter(fsyncMs, benchmark::Counter::kAvgIterations);
    state.counters["fsync_calls"] = benchmark::Counter(static_cast<double>(g_fsyncCalls.load()),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["recv_calls"] = benchmark::Counter(static_cast<double>(g_recvCalls.load()),
                                                      benchmark::Counter::kAvgIterations);
    state.counters["fsync_share"] = wallMs > 0 ? fsyncMs / wallMs : 0.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(PhoneBookDocumentBytes(simData.Path())));
    sim.Stop();
}
BENCHMARK(BM_PhoneBookReadAgainstSimulatedMainUnit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// One connection on loopback per iteration: connect, send the bytes, the receiver reads them
// all, close.
void BM_PlainLoopbackCopyOfTheSameBytes(benchmark::State& state) {
    CBenchFolder simData;
    if (!EnsureSampleData(simData.Path(), LocalTime{2026, 12, 14, 9, 30, 0})) {
        state.SkipWithError("cannot write the sample data");
        return;
    }
    std::size_t size = PhoneBookDocumentBytes(simData.Path());
    std::string bytes(size, 'x');

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener);
        state.SkipWithError("cannot listen");
        return;
    }

    for (auto _ : state) {
        std::thread receiver([&] {
            int connection = accept(listener, nullptr, nullptr);
            std::string buffer(65536, '\0');
            std::size_t total = 0;
            while (total < size) {
                ssize_t n = recv(connection, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                total += static_cast<std::size_t>(n);
            }
            benchmark::DoNotOptimize(total);
            close(connection);
        });
        int client = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            std::size_t sent = 0;
            while (sent < size) {
                ssize_t n = send(client, bytes.data() + sent, size - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
        close(client);
        receiver.join();
    }
    close(listener);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}
BENCHMARK(BM_PlainLoopbackCopyOfTheSameBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

VORNEX_PAIRED_BENCHMARK_MAIN({
    {"BM_PhoneBookReadAgainstSimulatedMainUnit", "BM_PlainLoopbackCopyOfTheSameBytes", 5.0,
     "phone book read / loopback copy"},
});
