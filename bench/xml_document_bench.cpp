// A received speed-dial document of 10,000 lines parsed and its table taken out as CP932 bytes,
// once with names whose characters all convert to Unicode and back, once with a code in every
// name that the reader carries through the parser byte by byte (0xED40); beside a baseline that
// only copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/xml_document.h"

namespace {

// The document as a main unit sends it: declaration, root, one element holding every line.
std::string SpeedDialDocument(const char* nameCode) {
    std::string document = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<root>\n\n<systan>\n\n";
    for (int number = 0; number < 10000; ++number) {
        char line[96];
        std::snprintf(line, sizeof line, "%04d,0312%08d,%sNAME%04d\x87\x8A,\xB6\xB2,1,05,%d,\n\n",
                      number, number, nameCode, number, number % 7);
        document += line;
    }
    document += "</systan>\n\n</root>\n";
    return document;
}

void LoadAndTakeTable(benchmark::State& state, const std::string& document) {
    for (auto _ : state) {
        CXmlDocument reader;
        if (reader.LoadFromBytes(document) != 1) state.SkipWithError("the document did not load");
        std::optional<std::string> table = reader.FirstElementText("systan");
        if (!table) state.SkipWithError("no table");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}

void BM_LoadDocumentOfConvertibleNames(benchmark::State& state) {
    LoadAndTakeTable(state, SpeedDialDocument("\x87\x40"));  // ①
}
BENCHMARK(BM_LoadDocumentOfConvertibleNames)->Unit(benchmark::kMillisecond);

void BM_LoadDocumentOfCarriedNames(benchmark::State& state) {
    LoadAndTakeTable(state, SpeedDialDocument("\xED\x40"));  // comes back as 0xFA5C via Unicode
}
BENCHMARK(BM_LoadDocumentOfCarriedNames)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes copied once.
void BM_PlainCopyOfTheDocument(benchmark::State& state) {
    const std::string document = SpeedDialDocument("\xED\x40");
    for (auto _ : state) {
        std::string copy = document;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_PlainCopyOfTheDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
