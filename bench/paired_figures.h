// Benchmarks that stand beside a plain copy of the same bytes: after the run, each pair is
// printed once more, side by side, with the ratio of the two times and the goal it is held to.
// Wall and CPU time per iteration; with --benchmark_repetitions the medians are used.
//
//   VORNEX_PAIRED_BENCHMARK_MAIN({{"BM_ReadRecordFile", "BM_PlainReadSplit", 10.0,
//                                  "record file read"}});
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct PairedFigure {
    std::string tool;   // the benchmark of the tool's work
    std::string plain;  // the benchmark of the plain copy beside it
    double goal;        // the ratio of wall times the work is held to
    std::string what;
};

class CPairedReporter : public benchmark::ConsoleReporter {
  public:
    explicit CPairedReporter(std::vector<PairedFigure> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            Times& times = m_times[run.run_name.function_name];
            // A median outranks the single runs it was made of.
            if (times.median && !median) continue;
            const double seconds = benchmark::GetTimeUnitMultiplier(run.time_unit);
            times = {run.GetAdjustedRealTime() / seconds * 1e3,
                     run.GetAdjustedCPUTime() / seconds * 1e3, median};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %10s %10s %10s %10s %8s %8s  %s\n", "work beside its plain copy",
                    "wall ms", "cpu ms", "plain wall", "plain cpu", "wall x", "cpu x",
                    "goal (wall)");
        for (const PairedFigure& pair : m_pairs) {
            auto tool = m_times.find(pair.tool);
            auto plain = m_times.find(pair.plain);
            if (tool == m_times.end() || plain == m_times.end()) continue;
            const Times& t = tool->second;
            const Times& p = plain->second;
            const double wall = p.wallMs > 0 ? t.wallMs / p.wallMs : 0;
            const double cpu = p.cpuMs > 0 ? t.cpuMs / p.cpuMs : 0;
            std::printf("%-34s %10.3f %10.3f %10.3f %10.3f %7.1fx %7.1fx  <= %.1fx: %s\n",
                        pair.what.c_str(), t.wallMs, t.cpuMs, p.wallMs, p.cpuMs, wall, cpu,
                        pair.goal, wall <= pair.goal ? "reached" : "not reached");
        }
        std::fflush(stdout);
    }

  private:
    struct Times {
        double wallMs = 0;
        double cpuMs = 0;
        bool median = false;
    };
    std::vector<PairedFigure> m_pairs;
    std::map<std::string, Times> m_times;
};

#define VORNEX_PAIRED_BENCHMARK_MAIN(...)                                 \
    int main(int argc, char** argv) {                                     \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        CPairedReporter reporter(std::vector<PairedFigure> __VA_ARGS__);  \
        benchmark::RunSpecifiedBenchmarks(&reporter);                     \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
