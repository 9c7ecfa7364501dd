// The fleet backup: runs of 1, 4, 8 and 16 sites at once against simulated main units on
// 127.0.0.2 and up (threads of this process), each site read by its own process with the
// exchange's pauses shortened (divisor VORNEX_BENCH_PAUSE_DIVISOR, default 10), beside one
// site's phone book and call history read one after the other in this process with the same
// pauses. Wall time and peak memory (this process, and the largest site process); at the end
// each run's wall time beside the single read, with the goal for 8 sites (1.5 times).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "interpreter/data_image.h"
#include "link/main_unit_link.h"
#include "operations/backup_run.h"
#include "operations/main_unit_operations.h"
#include "sim/main_unit_sim.h"
#include "support/fake_clock.h"
#include "support/free_port.h"
#include "support/recording_ui_port.h"
#include "support/short_pause_clock.h"
#include "support/temp_dir.h"

namespace {

// Must be at least the largest Arg given to BM_Backup, because Sites and Port index the units
// without a check.
constexpr int kMaxUnits = 16;
constexpr const char* kPassword = "5821";

// Text that is not a number, zero and negative values all fall back to 10: "abc" gives 10, "25"
// gives 25.
int PauseDivisor() {
    const char* text = std::getenv("VORNEX_BENCH_PAUSE_DIVISOR");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 10;
}

std::string Address(int unit) { return "127.0.0." + std::to_string(2 + unit); }

// The simulated fleet, started once for every benchmark.
class CFleet {
  public:
    CFleet() {
        for (int i = 0; i < kMaxUnits; ++i) {
            SimOptions options;
            options.listenAddress = Address(i);
            // Port 0 lets the system choose a free port, so the real one is known only after Start
            // and is asked for through Port.
            options.listenPort = 0;
            options.password = kPassword;
            options.callbackPort = static_cast<std::uint16_t>(m_toolPort);
            options.dataFolder = m_dir / ("unit-" + std::to_string(i));
            m_units.push_back(std::make_unique<CMainUnitSim>(options, m_clock));
            // Once one unit fails, m_ok stays false and later units are created but not started.
            // The benchmarks check Ok before they use the fleet.
            m_ok = m_ok && m_units.back()->Start() == 1;
            if (m_ok) m_units.back()->StartThread();
        }
        // The sites files are written to this same folder and name the password file by its bare
        // name.
        WriteFileBytes(m_dir / "site.pw", std::string(kPassword) + "\n");
        chmod((m_dir / "site.pw").c_str(), 0600);
    }
    ~CFleet() {
        for (auto& unit : m_units) unit->Stop();
    }

    bool Ok() const { return m_ok; }
    int ToolPort() const { return m_toolPort; }
    int Port(int unit) const { return m_units[static_cast<std::size_t>(unit)]->Port(); }
    const std::filesystem::path& Dir() const { return m_dir.Path(); }

    // A sites file of the first count units.
    std::filesystem::path Sites(int count) {
        // A count of 4 writes sites-4.toml with site-0 to site-3, each with the port its unit was
        // really given.
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "[[site]]\nname = \"site-" + std::to_string(i) + "\"\nhost = \"" + Address(i) +
                    "\"\nport = " + std::to_string(Port(i)) + "\npassword_file = \"site.pw\"\n";
        }
        const std::filesystem::path path = m_dir / ("sites-" + std::to_string(count) + ".toml");
        WriteFileBytes(path, text);
        return path;
    }

  private:
    // The order of these members matters: the units are built from the folder, the clock and the
    // tool port, so they are declared after them and destroyed before them.
    TempDir m_dir;
    FakeClock m_clock;
    int m_toolPort = FreePort();
    std::vector<std::unique_ptr<CMainUnitSim>> m_units;
    bool m_ok = true;
};

// Built on the first call, which each benchmark makes before its timed loop, so starting the units
// is not part of any measured time.
CFleet& Fleet() {
    static CFleet fleet;
    return fleet;
}

std::map<int, double> g_wallSeconds;  // sites -> wall seconds; 0 sites: the single read

// On Linux ru_maxrss is in kilobytes, hence the division. It is a high-water mark that never
// falls, so a later run's figure includes the peaks of earlier ones. For RUSAGE_CHILDREN it is the
// largest single child that has been waited for, not the sum of them.
double ProcessPeakMegabytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SingleSiteRead(benchmark::State& state) {
    if (!Fleet().Ok()) return state.SkipWithError("the simulated main units did not start");
    InitialiseDataImage();
    CShortPauseClock clock(PauseDivisor());
    CRecordingUiPort ui;
    for (auto _ : state) {
        TempDir work;
        // The separate stopwatch starts after the temporary folder is made, so wall_s leaves that
        // out, while the benchmark's own time includes it.
        const auto start = std::chrono::steady_clock::now();
        CMainUnitLink link(ui, clock);
        link.SetHost(Address(0), Fleet().Port(0));
        link.SetListenPort(Fleet().ToolPort());
        // Reports success without starting any helper process.
        link.SetHelperStarter([](const std::vector<std::string>&) { return true; });
        // Both reads use the same link, one after the other; a non-zero result from the first
        // skips the second.
        if (ReadPhoneBookFromMainUnit(link, work.Path().string(), kPassword, clock) != 0 ||
            ReadCallHistoryFromMainUnit(link, work.Path().string(), kPassword, clock) != 0) {
            return state.SkipWithError("the single read failed");
        }
        g_wallSeconds[0] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["wall_s"] = g_wallSeconds[0];
}
// A single iteration, since each run overwrites the stored time. Real time is used because the
// work is mostly waiting, which CPU time would not show.
BENCHMARK(BM_SingleSiteRead)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Backup(benchmark::State& state) {
    if (!Fleet().Ok()) return state.SkipWithError("the simulated main units did not start");
    const int sites = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TempDir folder;
        BackupOptions options;
        options.sitesFile = Fleet().Sites(sites);
        options.folder = folder.Path() / "backups";
        // The divisor is handed to the site processes as an argument, so their pauses are
        // shortened as much as those of the single read they are compared with.
        options.siteProgram = {VORNEX_SITE_CHILD_PROGRAM, std::to_string(PauseDivisor())};
        // The same port the simulated units were given as their callback port.
        options.listenPort = Fleet().ToolPort();
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int status = RunBackup(options, out, err);
        g_wallSeconds[sites] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) return state.SkipWithError((out.str() + err.str()).c_str());
    }
    state.counters["wall_s"] = g_wallSeconds[sites];
    state.counters["peak_mb_backup"] = ProcessPeakMegabytes(RUSAGE_SELF);
    state.counters["peak_mb_site_process"] = ProcessPeakMegabytes(RUSAGE_CHILDREN);
}
BENCHMARK(BM_Backup)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Gives 0 when the single read failed or was filtered out on the command line; the loop below
    // then prints no ratios, which also avoids dividing by zero.
    const double single = g_wallSeconds[0];
    std::printf(
        "\npause divisor %d; one site's phone book and call history read in-process: "
        "%.2f s\n",
        PauseDivisor(), single);
    // The map is ordered, so the runs print by rising number of sites. With a single read of 5.00
    // s, 8 sites in 6.00 s print as 1.20 x.
    for (const auto& [sites, seconds] : g_wallSeconds) {
        if (sites == 0 || single <= 0) continue;
        std::printf("%2d sites at once: %.2f s = %.2f x the single read%s\n", sites, seconds,
                    seconds / single, sites == 8 ? " (goal: at most 1.5 x)" : "");
    }
    return 0;
}
