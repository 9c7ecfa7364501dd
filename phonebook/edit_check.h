// The duplicate switch and the edit-check state of the browser editor, with the two checks that
// fill it: the usage rule and the duplicate rule.
#pragma once

#include "phonebook/phone_book_bank.h"

// 1 while duplicate telephone numbers are refused (on for the whole run), 0 when allowed.
extern int DuplicateCheck;

// Two speed-dial numbers found to be duplicates, the lower one first.
struct DuplicatePair {
    int Lower = -1;
    int Higher = -1;
    bool operator==(const DuplicatePair&) const = default;
};

// The edit-check state: set by the checks, cleared by the form decoder and the page generator.
extern bool g_bUsageError;             // an entry with a phone number has an invalid usage
extern int g_nUsageErrorNumber;        // the first such speed-dial number, -1 when none
extern int g_nDuplicateCount;          // duplicates found since the last clearing
extern DuplicatePair g_DuplicatePair;  // the first duplicate found

void ClearUsageError();
void ClearDuplicates();

// Usage rule: an entry that has a phone number and whose usage is not 1, 2 or 101-120 sets the
// usage-error flag; the first such number is remembered until the flag is cleared.
// True when this entry broke the rule.
bool ApplyUsageRule(int number, const SpeedDialEntry& entry);

// Duplicate rule, run after entry `number` was stored into `bank`: every other entry of the bank
// with the same phone number and a numerically equal usage is a duplicate. Each one adds to the
// duplicate count; the first becomes g_DuplicatePair. An empty phone number has no duplicates.
// Returns the number of duplicates found in this run.
int ApplyDuplicateRule(const PhoneBookBank& bank, int number);

// Puts the record into the bank with every field rule of PutSpeedDialInto, then runs the
// duplicate rule for it on that bank. False, and nothing changed, for a number outside 0-9999.
bool PutSpeedDialChecked(PhoneBookBank& bank, int number, const ExchangeRecord& record);
