// The phone book the benchmarks run on: every speed-dial number filled with a distinct phone
// number, a name with double-byte characters, a reading, usage 1, group 05 and a trunk group.
#pragma once

#include <cstdio>

#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"

// Fills CommittedBank from the start-up state, once per process.
inline void FillFullBook() {
    static bool filled = false;
    if (filled) return;
    SetStartUpPhoneBook();
    EmptyUsageGroupList();
    for (int number = 0; number < kSpeedDialCount; ++number) {
        ExchangeRecord record = ExchangeRecord::Empty();
        char text[32];
        std::snprintf(text, sizeof text, "0312%08d", number);
        SetFieldText(record.PhoneNumber, text);
        std::snprintf(text, sizeof text, "\x87\x40NAME%04d\x87\x8A", number);
        SetFieldText(record.Name, text);
        SetFieldText(record.Reading, "\xB6\xB2\xBC\xAC\xD2\xB2");
        SetFieldText(record.Usage, "1");
        SetFieldText(record.SpeedDialGroup, "05");
        record.TrunkGroup = static_cast<unsigned char>(number % 7);
        PutSpeedDial(number, record);
    }
    filled = true;
}
