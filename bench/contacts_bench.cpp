// Importing an address book of 10,000 vCards into an empty speed-dial table (read, map, place,
// store), beside reading the same bytes alone: the difference is what the mapping (ICU's kana
// transliteration, CP932 conversion), the placement and the banks' put rules cost. The import is
// held to three times the reading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "contacts/address_book_reader.h"
#include "contacts/contact_placement.h"
#include "paired_figures.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/usage_group_list.h"

namespace {

constexpr int kCards = 10000;

// 10,000 cards as a phone writes them: name, split phonetic name, a work and a mobile number.
const std::string& TenThousandCards() {
    static const std::string cards = [] {
        std::string text;
        char number[32];
        for (int i = 0; i < kCards; ++i) {
            std::snprintf(number, sizeof number, "+81 3-%04d-%04d", i / 100, i % 10000);
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田 太郎" + std::to_string(i) +
                    "\r\nN:山田;太郎;;;\r\nX-PHONETIC-LAST-NAME:やまだ\r\n"
                    "X-PHONETIC-FIRST-NAME:たろう\r\nTEL;TYPE=WORK,VOICE:" +
                    std::string(number) + "\r\nTEL;TYPE=CELL:090-0000-0000\r\nEND:VCARD\r\n";
        }
        return text;
    }();
    return cards;
}

void BM_ReadTenThousandVCards(benchmark::State& state) {
    const std::string& bytes = TenThousandCards();
    for (auto _ : state) {
        AddressBookRead read = ReadAddressBook(bytes, "book.vcf");
        benchmark::DoNotOptimize(read.Book.Contacts.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTenThousandVCards)->Unit(benchmark::kMillisecond);

void BM_ImportTenThousandVCardsIntoAnEmptyBook(benchmark::State& state) {
    const std::string& bytes = TenThousandCards();
    ContactImportOptions options;
    options.Into = {0, kSpeedDialCount - 1};
    for (auto _ : state) {
        state.PauseTiming();
        SetStartUpPhoneBook();
        EmptyUsageGroupList();
        state.ResumeTiming();
        AddressBookRead read = ReadAddressBook(bytes, "book.vcf");
        ImportPlan plan = PlanContactImport(CommittedBank, read.Book.Contacts, options);
        if (plan.Count(EntryOutcome::Imported) != kCards || !ApplyContactImport(plan)) {
            state.SkipWithError("not every card was imported");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ImportTenThousandVCardsIntoAnEmptyBook)->Unit(benchmark::kMillisecond);

}  // namespace

VORNEX_PAIRED_BENCHMARK_MAIN({
    {"BM_ImportTenThousandVCardsIntoAnEmptyBook", "BM_ReadTenThousandVCards", 3.0,
     "10,000 vCards imported / read"},
});
