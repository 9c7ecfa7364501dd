// Finding entries in a full phone book of 10,000 entries, beside a plain search for the same
// bytes in a plain copy of the table: what the folding (width, kana, voiced marks, case) and
// the phone digits cost over a byte search that knows none of them; and the editor server's
// search script over the same table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "full_phone_book.h"
#include "phonebook/phone_book_finder.h"
#include "phonebook/speed_dial.h"
#include "web/script_file.h"

namespace {

// The full book, with a hundred entries named 山田商事 / ﾔﾏﾀﾞｼｮｳｼﾞ spread over it.
void FillSearchBook() {
    static bool filled = false;
    if (filled) return;
    FillFullBook();
    for (int number = 37; number < kSpeedDialCount; number += 100) {
        ExchangeRecord record = ExchangeRecord::Empty();
        SetFieldText(record.PhoneNumber, "03-1234-" + std::to_string(1000 + number));
        SetFieldText(record.Name, "\x8E\x52\x93\x63\x8F\xA4\x8E\x96");
        SetFieldText(record.Reading, "\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE");
        SetFieldText(record.Usage, "1");
        PutSpeedDial(number, record);
    }
    filled = true;
}

const char* const kQueries[] = {"やまだ", "ｎａｍｅ0042", "1234-1", "鈴木"};

// The finder kept between searches, as the editor's server keeps it: the folded texts are
// reused and only changed entries are folded again.
void BM_FindInFullBook(benchmark::State& state) {
    FillSearchBook();
    const char* query = kQueries[state.range(0)];
    CPhoneBookFinder finder;
    finder.Find(CommittedBank, query);
    std::size_t found = 0;
    for (auto _ : state) {
        found = finder.Find(CommittedBank, query).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::string(query) + ": " + std::to_string(found) + " found");
}
BENCHMARK(BM_FindInFullBook)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same with one entry changed before every search (a user editing between searches).
void BM_FindAfterAnEdit(benchmark::State& state) {
    FillSearchBook();
    CPhoneBookFinder finder;
    finder.Find(CommittedBank, "やまだ");
    SpeedDialEntry& entry = CommittedBank.SpeedDial[5000];
    const SpeedDialEntry kept = entry;
    char flip = 0;
    for (auto _ : state) {
        entry.Name[0] = static_cast<char>('A' + (flip++ & 7));
        benchmark::DoNotOptimize(finder.Find(CommittedBank, "やまだ"));
    }
    entry = kept;
}
BENCHMARK(BM_FindAfterAnEdit)->Unit(benchmark::kMillisecond);

// A new finder for every search: every entry folded (the one search of vornex-cli find).
void BM_FirstFindInFullBook(benchmark::State& state) {
    FillSearchBook();
    for (auto _ : state) {
        CPhoneBookFinder finder;
        benchmark::DoNotOptimize(finder.Find(CommittedBank, "やまだ"));
    }
}
BENCHMARK(BM_FirstFindInFullBook)->Unit(benchmark::kMillisecond);

// The baseline: a plain copy of the same bytes, searched for the stored bytes of ﾔﾏﾀﾞ in every
// reading and name, with no folding and no phone digits.
void BM_PlainByteSearch(benchmark::State& state) {
    FillSearchBook();
    std::vector<SpeedDialEntry> copy(CommittedBank.SpeedDial.begin(),
                                     CommittedBank.SpeedDial.end());
    const std::string_view needle = "\xD4\xCF\xC0\xDE";
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const SpeedDialEntry& entry : copy) {
            const std::string_view reading(entry.Reading.data(),
                                           strnlen(entry.Reading.data(), entry.Reading.size()));
            const std::string_view name(entry.Name.data(),
                                        strnlen(entry.Name.data(), entry.Name.size()));
            if (reading.find(needle) != std::string_view::npos ||
                name.find(needle) != std::string_view::npos) {
                ++found;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " found");
}
BENCHMARK(BM_PlainByteSearch)->Unit(benchmark::kMillisecond);

// The editor's server: the search script for やまだ as the browser asks for it, from the bank
// the pages show (WorkingBank), with the folded texts kept between requests.
void BM_FindScriptInFullBook(benchmark::State& state) {
    FillSearchBook();
    ResetWorkingBanks();
    int modified = 0;
    std::string script;
    MakeScriptFile("\\vx_find.js", "%E3%82%84%E3%81%BE%E3%81%A0", modified, script);
    for (auto _ : state) {
        MakeScriptFile("\\vx_find.js", "%E3%82%84%E3%81%BE%E3%81%A0", modified, script);
        benchmark::DoNotOptimize(script);
    }
    state.SetLabel(std::to_string(script.size()) + " bytes");
}
BENCHMARK(BM_FindScriptInFullBook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
