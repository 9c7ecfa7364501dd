/*
 * Tells used speed-dial numbers from free ones by one shared test, so that the free list and the
 * block counts agree on each number. The bank is only read: a WorkingBank entry with usage 0
 * counts as empty here but is not cleared, as GetSpeedDial would do.
 */
#include "phonebook/speed_dial_use.h"

#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"

bool SpeedDialShown(const PhoneBookBank& bank, int number) {
    if (number < 0 || number >= kSpeedDialCount) return false;
    const SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
    return &bank != &WorkingBank || NumericUsage(FieldText(entry.Usage)) != 0;
}

bool SpeedDialInUse(const PhoneBookBank& bank, int number) {
    // Also the range check, so it must come before the entry is indexed. A usage or group alone
    // does not make a number used.
    if (!SpeedDialShown(bank, number)) return false;
    const SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(number)];
    // Decoding stops at the first code 0: a number whose first code (low four bits) is 0 is
    // empty.
    return (entry.PhoneNumber[0] & 0x0F) != 0 || entry.Name[0] != '\0' || entry.Reading[0] != '\0';
}

std::vector<int> FreeSpeedDialNumbers(const PhoneBookBank& bank, int first, int last,
                                      std::size_t limit) {
    std::vector<int> free;
    if (first < 0) first = 0;
    if (last >= kSpeedDialCount) last = kSpeedDialCount - 1;
    // A range that is reversed after the clamping, or a limit of 0, gives an empty list.
    for (int number = first; number <= last && free.size() < limit; ++number) {
        if (!SpeedDialInUse(bank, number)) free.push_back(number);
    }
    return free;
}

std::array<int, kSpeedDialBlockCount> SpeedDialUseByBlock(const PhoneBookBank& bank) {
    std::array<int, kSpeedDialBlockCount> counts{};
    for (int number = 0; number < kSpeedDialCount; ++number) {
        // Integer division picks the block: 1499 / 500 is 2, the block 1000-1499.
        if (SpeedDialInUse(bank, number))
            ++counts[static_cast<std::size_t>(number / kSpeedDialBlockSize)];
    }
    return counts;
}
