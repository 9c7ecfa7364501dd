// The duplicate rule for a whole block of entries stored one after the other, in one pass over
// the bank instead of one pass per entry (the browser editor's block re-check stores 50 entries).
#pragma once

#include "phonebook/phone_book_bank.h"

// The same counts and the same first DuplicatePair as running ApplyDuplicateRule for each entry
// first..last in order, right after it was stored into a block whose later entries were still
// empty: entry N is compared with every entry outside the block and with the block's entries
// before N. Returns the number of duplicates found.
int ApplyDuplicateRuleToBlock(const PhoneBookBank& bank, int first, int last);
