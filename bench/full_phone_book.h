// The phone book the benchmarks run on: every speed-dial number filled with a distinct phone
// number, a name with double-byte characters, a reading, usage 1, group 05 and a trunk group.
#pragma once

#include <cstdio>
#include <string>

#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"

// The entry the benchmarks put at the number: usage 1 with group 05 and a trunk group, or a
// list usage (101-120) with group 01 and trunk group 0, as such entries are stored.
inline ExchangeRecord FullBookRecord(int number, int usage = 1) {
    ExchangeRecord record = ExchangeRecord::Empty();
    char text[32];
    std::snprintf(text, sizeof text, "0312%08d", number);
    SetFieldText(record.PhoneNumber, text);
    std::snprintf(text, sizeof text, "\x87\x40NAME%04d\x87\x8A", number);
    SetFieldText(record.Name, text);
    SetFieldText(record.Reading, "\xB6\xB2\xBC\xAC\xD2\xB2");
    SetFieldText(record.Usage, std::to_string(usage));
    SetFieldText(record.SpeedDialGroup, usage == 1 ? "05" : "01");
    record.TrunkGroup = static_cast<unsigned char>(usage == 1 ? number % 7 : 0);
    return record;
}

// Fills CommittedBank from the start-up state, once per process.
inline void FillFullBook() {
    static bool filled = false;
    if (filled) return;
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    for (int number = 0; number < kSpeedDialCount; ++number) {
        PutSpeedDial(number, FullBookRecord(number));
    }
    filled = true;
}
