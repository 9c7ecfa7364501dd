/*
 * Reads a typed speed-dial range and proposes a block for an import. The text is first brought to
 * plain ASCII, then split at the first hyphen, and each half is checked before the range is looked
 * up. Every rejected input leaves Range empty and puts a message with an example into Problem, so
 * callers can test either. The block search is independent of the parsing and asks the caller for
 * the free counts.
 */
#include "app/import_range_text.h"

#include <cstdio>

#include "phonebook/speed_dial_use.h"

namespace {

constexpr const char* kExpectedForm = "（例 0100-0499）";

// The text with blanks left out, full-width digits as ASCII and the wave dash, the full-width
// hyphen and the long vowel mark (which Japanese input gives for "-") as "-".
std::string Normalised(std::string_view utf8) {
    struct Replacement {
        std::string_view from;
        char to;  // 0: left out
    };
    static constexpr Replacement kReplacements[] = {
        {"\u3000", 0},   {"\uFF5E", '-'}, {"\u301C", '-'}, {"\uFF0D", '-'},
        {"\u30FC", '-'}, {"\u2212", '-'}, {"\u2010", '-'},
    };
    std::string text;
    while (!utf8.empty()) {
        bool replaced = false;
        // Matches whole UTF-8 sequences at the front of the view, so a replacement never starts in
        // the middle of a character.
        for (const Replacement& r : kReplacements) {
            if (utf8.starts_with(r.from)) {
                if (r.to != 0) text.push_back(r.to);
                utf8.remove_prefix(r.from.size());
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        // Full-width digits U+FF10-U+FF19: EF BC 90-99.
        if (utf8.size() >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBC' &&
            static_cast<unsigned char>(utf8[2]) >= 0x90 &&
            static_cast<unsigned char>(utf8[2]) <= 0x99) {
            // The third byte carries the digit: EF BC 93 gives 0x93 - 0x90 = 3, so '3'.
            text.push_back(static_cast<char>('0' + (static_cast<unsigned char>(utf8[2]) - 0x90)));
            utf8.remove_prefix(3);
            continue;
        }
        // Other characters pass through byte by byte unchanged; AllDigits rejects them later, so
        // they end in a message instead of being dropped silently.
        if (utf8[0] != ' ' && utf8[0] != '\t') text.push_back(utf8[0]);
        utf8.remove_prefix(1);
    }
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string ImportRangeText(SpeedDialRange range) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%04d", range.First, range.Last);
    return text;
}

ImportRangeInput ReadImportRange(std::string_view utf8) {
    const std::string text = Normalised(utf8);
    ImportRangeInput input;
    if (text.empty()) {
        input.Problem = std::string("範囲を入力して下さい。") + kExpectedForm;
        return input;
    }
    const std::size_t dash = text.find('-');
    // Without a hyphen, dash is npos and substr takes the whole text, so "0100" is read as the
    // range 0100-0100.
    const std::string_view first = std::string_view(text).substr(0, dash);
    const std::string_view last =
        dash == std::string::npos ? first : std::string_view(text).substr(dash + 1);
    // An empty half fails AllDigits, which covers "-0499" and "0100-"; a second hyphen as in
    // "0100-0200-0300" is left in the last half and fails too.
    if (!AllDigits(first) || !AllDigits(last) || last.find('-') != std::string_view::npos) {
        input.Problem = std::string("範囲は 4 桁の短縮番号 2 つを「-」でつないで入力して下さい。") +
                        kExpectedForm;
        return input;
    }
    // Length is tested apart from the digits, so "00100" gets the message about the number's form
    // and not the one about the hyphen.
    if (first.size() > 4 || last.size() > 4) {
        input.Problem = std::string("短縮番号は 0000 から 9999 までの 4 桁です。") + kExpectedForm;
        return input;
    }
    input.Range = SpeedDialRangeNamed(std::string(first) + "-" + std::string(last));
    if (!input.Range) {
        // Both are numbers of 0000-9999, so the only fault left is the order.
        const std::optional<SpeedDialRange> turned =
            SpeedDialRangeNamed(std::string(last) + "-" + std::string(first));
        input.Problem = "始めの番号が終わりの番号より大きくなっています。";
        // The example is the user's own input turned round: "0499-0100" suggests 0100-0499.
        if (turned) input.Problem += "（例 " + ImportRangeText(*turned) + "）";
    }
    return input;
}

SpeedDialRange FirstImportBlockWithRoom(const std::function<int(SpeedDialRange)>& freeIn,
                                        int needed) {
    SpeedDialRange most{0, kSpeedDialBlockSize - 1};
    // Starts below any real count, so the first block is taken even when it has no room.
    int mostFree = -1;
    for (int block = 0; block < kSpeedDialBlockCount; ++block) {
        const SpeedDialRange range{block * kSpeedDialBlockSize,
                                   block * kSpeedDialBlockSize + kSpeedDialBlockSize - 1};
        const int free = freeIn(range);
        // The second test matters when needed is 0: a full block would satisfy the first one.
        if (free >= needed && free > 0) return range;
        // The strict comparison keeps the earliest block on a tie. With 3, 8 and 8 free in the
        // first three blocks, none free elsewhere and 10 needed, the second block is returned.
        if (free > mostFree) {
            mostFree = free;
            most = range;
        }
    }
    return most;
}
