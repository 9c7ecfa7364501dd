// Which speed-dial numbers are in use and which are free, as the editor's pages show them: for
// the free-number lists and the counts per block of 500 numbers that a write selects.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "phonebook/phone_book_bank.h"

constexpr int kSpeedDialBlockSize = 500;
constexpr int kSpeedDialBlockCount = kSpeedDialCount / kSpeedDialBlockSize;

// False when the bank shows the entry empty: on WorkingBank an entry whose usage is numerically
// 0 (GetSpeedDial gives it back empty). True otherwise, and for a number outside 0-9999 false.
bool SpeedDialShown(const PhoneBookBank& bank, int number);

// True when the entry is shown and has a phone number, a name or a reading.
bool SpeedDialInUse(const PhoneBookBank& bank, int number);

// The free numbers from `first` to `last` (both within 0-9999), in order, at most `limit`.
std::vector<int> FreeSpeedDialNumbers(const PhoneBookBank& bank, int first, int last,
                                      std::size_t limit);

// How many numbers are in use in each block of 500 (0000-0499, 0500-0999, ...).
std::array<int, kSpeedDialBlockCount> SpeedDialUseByBlock(const PhoneBookBank& bank);
