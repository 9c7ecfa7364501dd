// The extension directory: the slots of a bank's extension area, chosen by position (収容位置).
#pragma once

#include <array>

#include "phonebook/phone_book_bank.h"

// The slot of a position: 101-158 -> 0-57, 301-378 -> 58-135, 601-604 -> 136-139, any other
// position -> 255. Positions 121 to 299 have no slot: -1.
int ExtensionSlot(int position);

// The 36 positions the tool writes out and shows, in order: 101-120, 301-312, 601-604.
const std::array<int, 36>& ExtensionPositions();

// The entry of a position in CommittedBank: the extension number (at most 4 bytes, ending at a
// byte "c") at the phone number's place, name and reading at most 10 bytes each.
// False for positions 121 to 299.
bool GetExtension(int position, ExchangeRecord& record);

// Stores extension number, name and reading into CommittedBank: the name cleaned and cut to 10
// bytes, the reading (checked over 12 bytes; the old one kept when refused) cut to 10 bytes, at
// most 4 characters of extension number with commas made blanks and blanks made zero bytes.
// False, and nothing changed, for positions 121 to 299.
bool PutExtension(int position, const ExchangeRecord& record);
