/*
 * Keeps the edit-check state in globals that add up over several checks until the two Clear
 * functions reset them. The usage rule judges an entry handed to it, while the duplicate rule
 * reads the entry from the bank, so the entry must be stored before that rule runs.
 */
#include "phonebook/edit_check.h"

#include <algorithm>

#include "phonebook/dial_code.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"

int DuplicateCheck = 1;

bool g_bUsageError = false;
int g_nUsageErrorNumber = -1;
int g_nDuplicateCount = 0;
DuplicatePair g_DuplicatePair;

void ClearUsageError() {
    g_bUsageError = false;
    g_nUsageErrorNumber = -1;
}

void ClearDuplicates() {
    g_nDuplicateCount = 0;
    g_DuplicatePair = DuplicatePair{};
}

bool ApplyUsageRule(int number, const SpeedDialEntry& entry) {
    // An entry without a phone number passes with whatever usage it has.
    if (entry.PhoneNumber[0] == '\0' || IsValidUsage(UsageValue(FieldText(entry.Usage)))) {
        return false;
    }
    if (!g_bUsageError) {
        g_bUsageError = true;
        g_nUsageErrorNumber = number;
    }
    return true;
}

int ApplyDuplicateRule(const PhoneBookBank& bank, int number) {
    if (number < 0 || number >= kSpeedDialCount) return 0;
    const SpeedDialEntry& stored = bank.SpeedDial[static_cast<std::size_t>(number)];
    if (stored.PhoneNumber[0] == '\0') return 0;
    const int usage = NumericUsage(FieldText(stored.Usage));
    int found = 0;
    for (int other = 0; other < kSpeedDialCount; ++other) {
        const SpeedDialEntry& entry = bank.SpeedDial[static_cast<std::size_t>(other)];
        if (other == number || entry.PhoneNumber[0] == '\0') continue;
        if (!SamePhoneNumber(entry.PhoneNumber, stored.PhoneNumber)) continue;
        if (NumericUsage(FieldText(entry.Usage)) != usage) continue;
        // The pair is set only while the count is zero, so the first one survives later runs;
        // number 50 matching 7 is kept as 7 and 50.
        if (g_nDuplicateCount == 0) {
            g_DuplicatePair = DuplicatePair{std::min(number, other), std::max(number, other)};
        }
        ++g_nDuplicateCount;
        ++found;
    }
    return found;
}

bool PutSpeedDialChecked(PhoneBookBank& bank, int number, const ExchangeRecord& record) {
    // A refused put returns before the check, which would otherwise count duplicates of the old
    // entry.
    if (!PutSpeedDialInto(bank, number, record)) return false;
    ApplyDuplicateRule(bank, number);
    return true;
}
