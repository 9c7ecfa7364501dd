/*
 * Finds the duplicates of a block of entries without scanning the whole bank once for each. The
 * block's entries are sorted by phone number and usage, then one walk over the rest of the bank
 * looks up every outside entry in that list and notes the matches per block entry. Counting comes
 * last and keeps the order of single checks, so that g_DuplicatePair receives the same first pair.
 */
#include "phonebook/block_duplicate_rule.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "phonebook/dial_code.h"
#include "phonebook/edit_check.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"

namespace {

// The packed bytes up to the first end code, the rest zero: equal keys decode to equal texts.
using NumberKey = std::array<unsigned char, kPackedPhoneBytes>;

NumberKey KeyOf(const PackedPhoneNumber& packed) {
    NumberKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto byte = static_cast<unsigned char>(packed[i]);
        // An end code in the low half ends the number before this byte, so a leftover high half is
        // dropped: byte 0x50 leaves the key byte zero.
        if ((byte & 0x0F) == 0) break;
        if ((byte >> 4) == 0) {
            key[i] = byte;
            break;
        }
        key[i] = byte;
    }
    return key;
}

struct BlockEntry {
    NumberKey key;
    int usage;
    int number;
    bool operator<(const BlockEntry& other) const {
        return std::tie(key, usage, number) < std::tie(other.key, other.usage, other.number);
    }
};

}  // namespace

int ApplyDuplicateRuleToBlock(const PhoneBookBank& bank, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, kSpeedDialCount - 1);
    // After the clamping an empty range is possible, for instance when first lies above the last
    // speed-dial number.
    if (first > last) return 0;
    auto entryAt = [&bank](int number) -> const SpeedDialEntry& {
        return bank.SpeedDial[static_cast<std::size_t>(number)];
    };

    std::vector<BlockEntry> block;
    for (int number = first; number <= last; ++number) {
        const SpeedDialEntry& entry = entryAt(number);
        if (entry.PhoneNumber[0] == '\0') continue;
        block.push_back({KeyOf(entry.PhoneNumber), NumericUsage(FieldText(entry.Usage)), number});
    }
    std::sort(block.begin(), block.end());

    // For each block entry, the entries it duplicates, below the block and above it, ascending.
    const std::size_t size = static_cast<std::size_t>(last - first + 1);
    std::vector<std::vector<int>> below(size), above(size);
    for (int other = 0; other < kSpeedDialCount && !block.empty(); ++other) {
        if (other == first) {
            // The loop's increment goes on to last + 1, so block entries are not matched with
            // themselves here.
            other = last;
            continue;
        }
        const SpeedDialEntry& entry = entryAt(other);
        if (entry.PhoneNumber[0] == '\0') continue;
        // The number -1 sorts before every real one, so lower_bound lands on the first block entry
        // with this key and usage.
        BlockEntry probe{KeyOf(entry.PhoneNumber), NumericUsage(FieldText(entry.Usage)), -1};
        for (auto it = std::lower_bound(block.begin(), block.end(), probe);
             it != block.end() && it->key == probe.key && it->usage == probe.usage; ++it) {
            auto& found = other < first ? below : above;
            found[static_cast<std::size_t>(it->number - first)].push_back(other);
        }
    }

    int found = 0;
    auto count = [&found](int number, int other) {
        // A pair found before this call stays, because the count is then no longer zero.
        if (g_nDuplicateCount == 0) {
            g_DuplicatePair = DuplicatePair{std::min(number, other), std::max(number, other)};
        }
        ++g_nDuplicateCount;
        ++found;
    };
    for (int number = first; number <= last; ++number) {
        const SpeedDialEntry& entry = entryAt(number);
        if (entry.PhoneNumber[0] == '\0') continue;
        const std::size_t at = static_cast<std::size_t>(number - first);
        for (int other : below[at]) count(number, other);
        // Only earlier block entries are compared, so a pair inside the block counts once: three
        // equal entries give 0 + 1 + 2 = 3.
        for (int other = first; other < number; ++other) {
            const SpeedDialEntry& earlier = entryAt(other);
            if (earlier.PhoneNumber[0] == '\0' ||
                !SamePhoneNumber(earlier.PhoneNumber, entry.PhoneNumber) ||
                NumericUsage(FieldText(earlier.Usage)) != NumericUsage(FieldText(entry.Usage))) {
                continue;
            }
            count(number, other);
        }
        for (int other : above[at]) count(number, other);
    }
    return found;
}
