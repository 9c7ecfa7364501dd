// Getting and putting speed-dial entries of a bank, with the field rules every put applies.
#pragma once

#include "phonebook/phone_book_bank.h"

// The entry `number` (0-9999) of a bank as an exchange record: the phone number decoded, an
// empty usage as "0", the trunk group as its digit. On CommittedBank an empty group comes back as
// "01"; on the other banks it stays empty. On WorkingBank an entry whose usage is numerically 0
// comes back empty (usage "0", trunk "0") and is cleared in the bank as well.
// False for a number outside 0-9999.
bool GetSpeedDial(PhoneBookBank& bank, int number, ExchangeRecord& record);

// Stores the record as entry `number` of CommittedBank after the field rules below. False, and
// nothing changed, for a number outside 0-9999; no other failure is reported.
bool PutSpeedDial(int number, const ExchangeRecord& record);

// The same put into any bank.
//  - name: the blanked characters become blanks (double-byte characters kept whole);
//  - reading: one holding a byte 0x80-0xA0 keeps the old reading;
//  - phone number: one holding a character other than the dial characters keeps the old number;
//  - usage 0, 1, 2: the number leaves every usage list; 101-120: it joins that list, or, when
//    the list is full, the whole old entry is put back; any other usage is stored empty;
//  - a stored three-character usage forces group "01" and trunk group 0;
//  - group: two characters; trunk group: kept below 7, otherwise 0.
bool PutSpeedDialInto(PhoneBookBank& bank, int number, const ExchangeRecord& record);

// The text part of the put, shared with the browser's staged put: clears the entry's phone
// number, reading, name, usage, group and trunk group, then stores the cleaned name, the
// reading (the old one when it is refused) and the packed phone number (the old one when it is
// refused). The record's usage, group and trunk group are not stored here.
void StoreSpeedDialText(SpeedDialEntry& entry, const ExchangeRecord& record);
