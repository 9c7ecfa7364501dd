/*
 * Searches the phone book for entries whose folded name, folded reading or dial digits contain the
 * query. Find folds the query once, then walks the speed-dial table and the extension positions,
 * passing each entry through Refresh, which reuses the cached texts while the raw bytes are
 * unchanged. Find updates that cache as it goes, so one finder must not search in two threads at
 * once.
 */
#include "phonebook/phone_book_finder.h"

#include "phonebook/dial_code.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial_use.h"
#include "platform/text_folding.h"

namespace {

// A query of fewer dial digits than this is not looked for in phone numbers: "1" would find
// nearly every entry.
constexpr std::size_t kMinimumDialDigits = 3;

// An empty part matches nothing here, although find would report it at position 0; otherwise a
// query without usable digits would match every entry.
bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

}  // namespace

const CPhoneBookFinder::FoldedEntry& CPhoneBookFinder::Refresh(FoldedEntry& folded,
                                                               const std::array<char, 25>& phone,
                                                               const std::array<char, 21>& reading,
                                                               const std::array<char, 21>& name,
                                                               bool packed) {
    // Whole arrays are compared, so the finder may be given another bank: entries that differ
    // there are folded again.
    if (folded.Folded && folded.Phone == phone && folded.Reading == reading &&
        folded.Name == name) {
        return folded;
    }
    folded.Folded = true;
    folded.Phone = phone;
    folded.Reading = reading;
    folded.Name = name;
    const std::string number = packed ? UnpackPhoneNumber(phone) : std::string(FieldText(phone));
    folded.Digits = DialDigitsOf(number);
    folded.FoldedReading = FoldCp932ForMatching(FieldText(reading));
    folded.FoldedName = FoldCp932ForMatching(FieldText(name));
    return folded;
}

std::vector<PhoneBookMatch> CPhoneBookFinder::Find(const PhoneBookBank& bank,
                                                   std::string_view queryUtf8) {
    std::vector<PhoneBookMatch> matches;
    const std::string text = FoldUtf8ForMatching(queryUtf8);
    std::string digits = DialDigitsForMatching(queryUtf8);
    // Two digits such as 12 are cleared and the query then matches by name and reading only; 123
    // is kept.
    if (digits.size() < kMinimumDialDigits) digits.clear();
    if (text.empty() && digits.empty()) return matches;

    auto matchesQuery = [&](const FoldedEntry& entry) {
        return Contains(entry.FoldedName, text) || Contains(entry.FoldedReading, text) ||
               Contains(entry.Digits, digits);
    };

    m_speedDial.resize(kSpeedDialCount);
    for (int number = 0; number < kSpeedDialCount; ++number) {
        // A skipped entry keeps its old cache element; Refresh compares the bytes again once the
        // entry is shown.
        if (!SpeedDialShown(bank, number)) continue;
        const SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
        if (matchesQuery(Refresh(m_speedDial[static_cast<std::size_t>(number)], entry.PhoneNumber,
                                 entry.Reading, entry.Name, true))) {
            matches.push_back({false, number});
        }
    }

    const auto& positions = ExtensionPositions();
    m_extensions.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ExchangeRecord record;
        // GetExtension is not handed the bank argument. The cache is indexed by place in the
        // position list, while a match carries the position itself.
        if (!GetExtension(positions[i], record)) continue;
        if (matchesQuery(
                Refresh(m_extensions[i], record.PhoneNumber, record.Reading, record.Name, false))) {
            matches.push_back({true, positions[i]});
        }
    }
    return matches;
}
