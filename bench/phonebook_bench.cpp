// Record files and the duplicate rule over a full phone book, each beside a baseline that moves
// the same bytes without the phone book's rules: a plain write and read of a file of the same
// size, and a plain scan of the speed-dial table. Then the scaling line of the record file read
// over tables of 1,000 to 10,000 entries in use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "full_phone_book.h"
#include "paired_figures.h"
#include "phonebook/edit_check.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_file.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/clock.h"
#include "support/fake_clock.h"

namespace {

// A scratch folder for the benchmark's files, removed at exit.
class ScratchFolder {
  public:
    ScratchFolder() {
        char pattern[] = "/tmp/vornex-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

ScratchFolder& Scratch() {
    static ScratchFolder folder;
    return folder;
}

std::string SpeedDialFile() {
    FillFullBook();
    FakeClock clock;
    WriteRecordFileAt(Scratch().Path(), "sys-tan.txt", kRecordFileSpeedDial, 0, clock);
    return (Scratch().Path() / "sys-tan.txt").string();
}

std::size_t FileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

void BM_WriteRecordFile(benchmark::State& state) {
    std::string path = SpeedDialFile();
    FakeClock clock;
    for (auto _ : state) {
        if (WriteRecordFileAt(Scratch().Path(), "sys-tan.txt", kRecordFileSpeedDial, 0, clock) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_WriteRecordFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same number of bytes written to a file, synced (as the record file is) or not.
void PlainWrite(benchmark::State& state, bool sync) {
    std::string bytes(FileSize(SpeedDialFile()), 'x');
    std::string path = (Scratch().Path() / "plain.txt").string();
    for (auto _ : state) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok =
            fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (ok && sync) ok = fsync(fd) == 0;
        if (fd >= 0) close(fd);
        if (!ok) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
void BM_PlainWrite(benchmark::State& state) { PlainWrite(state, false); }
void BM_PlainWriteSynced(benchmark::State& state) { PlainWrite(state, true); }
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRecordFile(benchmark::State& state) {
    std::string path = SpeedDialFile();
    for (auto _ : state) {
        if (ReadRecordFileAt(Scratch().Path(), "sys-tan.txt", kRecordFileSpeedDial, 0) != 0)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_ReadRecordFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same file read whole into a buffer.
void BM_PlainRead(benchmark::State& state) {
    std::string path = SpeedDialFile();
    std::vector<char> buffer(FileSize(path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t got = file != nullptr ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file != nullptr) std::fclose(file);
        if (got != buffer.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline of the goal: the same file read whole and split into its CR LF lines.
void BM_PlainReadSplit(benchmark::State& state) {
    std::string path = SpeedDialFile();
    std::vector<char> buffer(FileSize(path));
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t got = file != nullptr ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file != nullptr) std::fclose(file);
        if (got != buffer.size()) state.SkipWithError("read failed");
        lines.clear();
        std::string_view text(buffer.data(), got);
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t end = text.find("\r\n", pos);
            if (end == std::string_view::npos) end = text.size();
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_PlainReadSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The duplicate rule for one stored entry compares it with all 10,000 entries of the bank.
void BM_DuplicateRule(benchmark::State& state) {
    FillFullBook();
    int number = 0;
    for (auto _ : state) {
        ClearDuplicates();
        benchmark::DoNotOptimize(ApplyDuplicateRule(CommittedBank, number));
        number = (number + 997) % kSpeedDialCount;
    }
}
BENCHMARK(BM_DuplicateRule)->Unit(benchmark::kMicrosecond);

// Baseline: one pass over the 10,000 entries comparing their packed numbers with memcmp.
void BM_PlainScan(benchmark::State& state) {
    FillFullBook();
    int number = 0;
    for (auto _ : state) {
        const SpeedDialEntry& stored = CommittedBank.SpeedDial[static_cast<std::size_t>(number)];
        int same = 0;
        for (const SpeedDialEntry& entry : CommittedBank.SpeedDial) {
            same += std::memcmp(entry.PhoneNumber.data(), stored.PhoneNumber.data(), 12) == 0;
        }
        benchmark::DoNotOptimize(same);
        number = (number + 997) % kSpeedDialCount;
    }
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

// The time each further entry costs: record file reads of tables with 1,000, 2,500, 5,000 and
// 10,000 entries in use, every usage list full (30 members each among the first 600 numbers).
constexpr int kScalingSizes[] = {1000, 2500, 5000, 10000};

std::string ScalingFileName(int entries) { return "scaling-" + std::to_string(entries) + ".txt"; }

// Writes the table of `entries` entries in use; CommittedBank holds it afterwards.
void WriteScalingFile(int entries) {
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    for (int number = 0; number < entries; ++number) {
        const int usage =
            number < 20 * kUsageGroupMembers ? kFirstGroupUsage + number / kUsageGroupMembers : 1;
        PutSpeedDial(number, FullBookRecord(number, usage));
    }
    FakeClock clock;
    WriteRecordFileAt(Scratch().Path(), ScalingFileName(entries), kRecordFileSpeedDial, 0, clock);
}

void BM_ReadRecordFileOf(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    WriteScalingFile(entries);
    const std::string name = ScalingFileName(entries);
    for (auto _ : state) {
        if (ReadRecordFileAt(Scratch().Path(), name, kRecordFileSpeedDial, 0) != 0) {
            state.SkipWithError("read failed");
        }
    }
    int members = 0;
    for (const UsageGroup& group : UsageGroupList) members += group.Count;
    state.counters["list_members"] = members;
}
// Last of all: it leaves CommittedBank holding the last table it wrote.
BENCHMARK(BM_ReadRecordFileOf)
    ->Arg(kScalingSizes[0])
    ->Arg(kScalingSizes[1])
    ->Arg(kScalingSizes[2])
    ->Arg(kScalingSizes[3])
    ->Unit(benchmark::kMillisecond);

// The paired figures, then the scaling line: the CPU time each further entry costs between
// successive sizes, the largest step beside the smallest, and the fixed cost apart (the time
// of the smallest table less its entries at the first step's cost).
class CScalingReporter : public CPairedReporter {
  public:
    using CPairedReporter::CPairedReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_name.function_name != "BM_ReadRecordFileOf") continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const int entries = std::atoi(run.run_name.args.c_str());
            if (m_cpuMs.count(entries) != 0 && !median) continue;
            m_cpuMs[entries] =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        }
        CPairedReporter::ReportRuns(runs);
    }

    void Finalize() override {
        CPairedReporter::Finalize();
        if (m_cpuMs.size() != std::size(kScalingSizes)) return;
        std::printf("\nrecord file read, CPU per further entry (us):");
        double smallest = 0;
        double largest = 0;
        double first = 0;
        for (std::size_t i = 1; i < std::size(kScalingSizes); ++i) {
            const int from = kScalingSizes[i - 1];
            const int to = kScalingSizes[i];
            const double perEntryUs = (m_cpuMs[to] - m_cpuMs[from]) * 1e3 / (to - from);
            std::printf("  %d->%d: %.3f", from, to, perEntryUs);
            if (i == 1) first = perEntryUs;
            smallest = i == 1 ? perEntryUs : std::min(smallest, perEntryUs);
            largest = i == 1 ? perEntryUs : std::max(largest, perEntryUs);
        }
        const double spread = smallest > 0 ? largest / smallest : 0;
        const double fixedMs = m_cpuMs[kScalingSizes[0]] - first * kScalingSizes[0] / 1e3;
        std::printf("\n  largest step / smallest %.2fx  <= 1.5x: %s;  fixed cost %.3f ms\n", spread,
                    smallest > 0 && spread <= 1.5 ? "reached" : "not reached", fixedMs);
        std::fflush(stdout);
    }

  private:
    std::map<int, double> m_cpuMs;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CScalingReporter reporter(std::vector<PairedFigure>{
        {"BM_ReadRecordFile", "BM_PlainReadSplit", 10.0, "record file read / read+split"},
        {"BM_WriteRecordFile", "BM_PlainWriteSynced", 1.5, "record file write / write+fsync"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
