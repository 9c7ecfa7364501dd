// Finding entries of the phone book by name, reading or phone number, the way a person asks:
// "where is 山田?", "is 03-1234-5678 already in the book?".
//
// A query matches an entry whose folded name or reading contains the folded query
// (platform/text_folding.h), or whose phone number contains the query's dial digits when the
// query has at least three. The finder keeps the folded texts of every entry and folds again
// only the entries whose bytes changed since its last search, so that repeated searches over
// the whole table stay fast. It reads the banks and never changes them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "phonebook/phone_book_bank.h"

// One entry found: a speed-dial number, or a position of the extension directory.
struct PhoneBookMatch {
    bool Extension = false;
    int Number = 0;  // 0-9999, or the position (101-120, 301-312, 601-604)
    bool operator==(const PhoneBookMatch&) const = default;
};

class CPhoneBookFinder {
  public:
    // The speed-dial entries of `bank` that match, in number order (an entry the bank shows
    // empty is never found, see SpeedDialShown), then the extension directory's positions that
    // match, in their listed order, as GetExtension reads them. Nothing for a query that is
    // empty after folding and has fewer than three dial digits.
    std::vector<PhoneBookMatch> Find(const PhoneBookBank& bank, std::string_view queryUtf8);

  private:
    // The fields an entry was folded from, as they stood, and their folded forms.
    struct FoldedEntry {
        bool Folded = false;
        std::array<char, 25> Phone{};  // packed (speed dial) or text (extension number)
        std::array<char, 21> Reading{};
        std::array<char, 21> Name{};
        std::string Digits;
        std::string FoldedReading;
        std::string FoldedName;
    };
    // Folds the entry again when one of its fields changed. `packed`: the phone number is
    // packed dial codes, not text.
    static const FoldedEntry& Refresh(FoldedEntry& folded, const std::array<char, 25>& phone,
                                      const std::array<char, 21>& reading,
                                      const std::array<char, 21>& name, bool packed);

    std::vector<FoldedEntry> m_speedDial;
    std::vector<FoldedEntry> m_extensions;
};
