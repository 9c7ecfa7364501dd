// The editor's two calls under the data lock over a full phone book: generating one speed-dial
// sub-page, and decoding a submitted 50-entry sub-page with its block re-check and the duplicate
// rule. Each beside a baseline that only copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "full_phone_book.h"
#include "interpreter/data_image.h"
#include "phonebook/edit_check.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "web/form_decoder.h"
#include "web/script_file.h"
#include "web/script_generator.h"

namespace {

// The full phone book with the editing banks as the editor finds them after a load.
void PrepareFullBook() {
    static bool prepared = false;
    if (prepared) return;
    InitialiseDataImage();
    FillFullBook();
    ResetWorkingBanks();
    prepared = true;
}

std::string Percent(std::string_view text) {
    std::string out;
    for (char c : text) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        out += escape;
    }
    return out;
}

// The form of sub-page 3 (entries 0100-0149) as the page submits it: every entry as stored.
std::string SubPageBody() {
    PrepareFullBook();
    std::string body;
    for (int number = 100; number < 150; ++number) {
        ExchangeRecord record;
        GetSpeedDial(CommittedBank, number, record);
        const std::string values[6] = {std::string(FieldText(record.PhoneNumber)),
                                       Percent(FieldText(record.Name)),
                                       Percent(FieldText(record.Reading)),
                                       std::string(FieldText(record.Usage)),
                                       std::string(FieldText(record.SpeedDialGroup)),
                                       std::string(1, static_cast<char>(record.TrunkGroup))};
        for (int item = 1; item <= 6; ++item) {
            char name[32];
            std::snprintf(name, sizeof name, "%sm070_%04dn%d=", body.empty() ? "" : "&", number,
                          item);
            body += name + values[item - 1];
        }
    }
    return body;
}

std::string SubPageScript() {
    PrepareFullBook();
    std::string script;
    GenerateScript("16tansyuku_01m.js", script, kScriptLimit, "3");
    return script;
}

void BM_GenerateSpeedDialSubPage(benchmark::State& state) {
    const std::size_t size = SubPageScript().size();
    std::string script;
    for (auto _ : state) {
        if (GenerateScript("16tansyuku_01m.js", script, kScriptLimit, "3") < 0) {
            state.SkipWithError("script incomplete");
        }
        benchmark::DoNotOptimize(script.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_GenerateSpeedDialSubPage)->Unit(benchmark::kMicrosecond);

// The whole script request: the editing banks reloaded from CommittedBank, then the script.
void BM_MakeScriptFileSpeedDial(benchmark::State& state) {
    PrepareFullBook();
    std::string script;
    for (auto _ : state) {
        int modified = 0;
        if (!MakeScriptFile("\\hoshu\\16tansyuku_01m.js", "3", modified, script)) {
            state.SkipWithError("no script");
        }
        benchmark::DoNotOptimize(script.data());
    }
}
BENCHMARK(BM_MakeScriptFileSpeedDial)->Unit(benchmark::kMicrosecond);

// Baseline: the script's bytes copied into a buffer of the same size.
void BM_PlainCopyOfScript(benchmark::State& state) {
    const std::string source = SubPageScript();
    std::string copy;
    for (auto _ : state) {
        copy.assign(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_PlainCopyOfScript)->Unit(benchmark::kMicrosecond);

void BM_DecodeSpeedDialSubPage(benchmark::State& state) {
    const std::string body = SubPageBody();
    for (auto _ : state) {
        ClearUsageError();
        DecodeForm(body);
        if (g_bUsageError) state.SkipWithError("usage error");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeSpeedDialSubPage)->Unit(benchmark::kMicrosecond);

// Baseline: the body's bytes copied into a buffer of the same size.
void BM_PlainCopyOfBody(benchmark::State& state) {
    const std::string body = SubPageBody();
    std::string copy;
    for (auto _ : state) {
        copy.assign(body);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_PlainCopyOfBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
