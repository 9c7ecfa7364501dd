// The checked store of speed-dial entries submitted from the browser while duplicate registration
// is refused: into StagingBank first, into WorkingBank when the entry's usage is valid, and, at
// the last entry of each block of 50, a re-check of the whole block into WorkingBank with the
// duplicate rule.
//
// Touches the banks, the usage lists, the edit-check state and the retry marks: the caller holds
// the data lock.
#pragma once

#include <array>

#include "phonebook/phone_book_bank.h"

// A usage that was refused because its list was full, retried at the block re-check.
struct UsageRetryMark {
    std::array<char, 2> Mark;          // "NG" after a refusal, two blanks once accepted
    std::array<char, 4> RefusedUsage;  // up to 3 digits
};

extern std::array<UsageRetryMark, kSpeedDialCount> g_UsageRetryMarks;

// Every mark cleared (all bytes zero).
void ClearUsageRetryMarks();

// Result flags of PutStagedSpeedDial.
constexpr int kStagedUsageError = 0x01;    // the entry has a phone number and no valid usage
constexpr int kStagedUsageRefused = 0x02;  // the usage's list was full: marked "NG"
constexpr int kStagedErased = 0x04;        // usage 0 without a phone number: entry erased
constexpr int kStagedCopied = 0x08;        // copied into WorkingBank
constexpr int kStagedBlockChecked = 0x10;  // its block of 50 was re-checked

// The staged store of one entry (number 0-9999); -1 for any other number, else the flags above.
int PutStagedSpeedDial(int number, const ExchangeRecord& record);

// Stores one entry of the block re-check into WorkingBank with the field rules and the usage
// lists; the first entry of a block (a multiple of 50) first clears the block's 50 entries there.
// The re-check runs the duplicate rule for the 50 stored entries afterwards, in one pass
// (ApplyDuplicateRuleToBlock), with the results of a duplicate rule after each store.
void PutWorkingSpeedDial(int number, const ExchangeRecord& record);

// The trunk group of a record returned by GetSpeedDial (a digit "0"-"6") as the binary value a
// put takes; any other byte stays as it is.
unsigned char TrunkGroupValue(unsigned char trunk);
