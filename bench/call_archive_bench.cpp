// The call-history archive at the size of a year of a busy office: 1,000,000 synthetic calls
// (about 2,700 a day). Adding a read of 1,000 records (700 of them already held, as consecutive
// reads overlap, and all 1,000 new), a month's report by day, and the archive's size per record.
//
// Goals: an add of a read of 1,000 records within 50 ms; a month's report by day within 100 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "callarchive/call_archive.h"
#include "callarchive/call_facts.h"
#include "callarchive/call_report.h"
#include "callhistory/call_history_line.h"
#include "support/temp_dir.h"

namespace {

constexpr int kArchiveCalls = 1000000;
constexpr int kCallsPerDay = 2740;

// Call n of the synthetic year: spread over the day's office hours, some missed.
CallHistoryRecord SyntheticCall(int n) {
    const int day = DayFromSerial(DaySerial(20250101) + n / kCallsPerDay);
    const int second = 8 * 3600 + (n % kCallsPerDay) * 12;
    const int ring = 3 + n % 25;
    char line[200];
    std::snprintf(
        line, sizeof line,
        "%d,%04d/%02d/%02d,%02d:%02d:%02d,%02d:%02d:%02d,2%02d,Caller%d,1,3%02d,%d,,3%02d,2,"
        "%02d:%02d:%02d,00:%02d:%02d,%02d,01",
        1 + n % 1000, day / 10000, day / 100 % 100, day % 100, second / 3600, second / 60 % 60,
        second % 60, (second + ring) / 3600, (second + ring) / 60 % 60, (second + ring) % 60,
        n % 60, n % 1000, n % 50, n % 7 == 0 ? 0 : 1, n % 50, (second + 200) / 3600,
        (second + 200) / 60 % 60, (second + 200) % 60, n % 10, n % 60, 1 + n % 15);
    return ParseCallHistoryRecord(line);
}

std::vector<CallHistoryRecord> Calls(int first, int count) {
    std::vector<CallHistoryRecord> calls;
    calls.reserve(static_cast<std::size_t>(count));
    for (int n = first; n < first + count; ++n) calls.push_back(SyntheticCall(n));
    return calls;
}

// The archive of a year, made once for all the benchmarks of the run.
struct YearArchive {
    TempDir dir;
    CCallArchive archive;
    int nextCall = kArchiveCalls;
    YearArchive() {
        std::string error;
        if (!archive.Open(dir / "callarchive.sqlite", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return;
        }
        // In adds of 100,000, as a long backlog of files would come.
        for (int first = 0; first < kArchiveCalls; first += 100000) {
            archive.AddRecords(Calls(first, 100000), error);
        }
    }
};

YearArchive& Year() {
    static YearArchive year;
    return year;
}

void BM_AddReadOf1000(benchmark::State& state) {
    YearArchive& year = Year();
    const int fresh = static_cast<int>(state.range(0));
    std::string error;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The read holds the newest 1000 - fresh calls already held, and `fresh` new ones.
        const std::vector<CallHistoryRecord> read = Calls(year.nextCall - (1000 - fresh), 1000);
        year.nextCall += fresh;
        state.ResumeTiming();
        added = year.archive.AddRecords(read, error);
        benchmark::DoNotOptimize(added);
    }
    state.SetLabel(std::to_string(added) + " new of 1000 (goal: 50 ms)");
}
BENCHMARK(BM_AddReadOf1000)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonthReportByDay(benchmark::State& state) {
    YearArchive& year = Year();
    std::string error;
    std::size_t calls = 0;
    for (auto _ : state) {
        std::vector<CallFacts> facts;
        year.archive.CallFactsBetween(20250601, 20250630, false, facts, error);
        const auto rows = BuildCallReport(facts, CallReportGrouping::Day, 20250601, 20250630);
        calls = facts.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(std::to_string(calls) + " calls in June (goal: 100 ms)");
}
BENCHMARK(BM_MonthReportByDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SizePerRecord(benchmark::State& state) {
    YearArchive& year = Year();
    std::string error;
    CallArchiveStats stats;
    for (auto _ : state) {
        year.archive.Stats(stats, error);
        benchmark::DoNotOptimize(stats.records);
    }
    state.counters["records"] = static_cast<double>(stats.records);
    state.counters["bytes_per_record"] =
        stats.records == 0 ? 0.0 : static_cast<double>(stats.fileBytes) / stats.records;
    std::printf("archive: %lld records, %lld bytes, %.1f bytes per record\n", stats.records,
                stats.fileBytes,
                stats.records == 0 ? 0.0 : static_cast<double>(stats.fileBytes) / stats.records);
}
BENCHMARK(BM_SizePerRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
