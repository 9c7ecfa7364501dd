// A fixture that gives every test the start-up state of the phone book model, and a short way to
// build exchange records.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "phonebook/edit_check.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/record_buffer.h"
#include "phonebook/usage_group_list.h"

// The model lives in global objects, so whatever one test stores would reach the next one without
// this reset.
class PhoneBookTest : public ::testing::Test {
  protected:
    // A derived fixture calls this before it stores its own entries, since the reset discards
    // them.
    void SetUp() override {
        SetStartUpPhoneBook();
        EmptyUsageGroupList();
        ClearUsageError();
        ClearDuplicates();
        DuplicateCheck = 1;
        g_HeaderAnnotation = HeaderAnnotation::Blank();
    }
};

// The trunk group is passed as a plain number, 2 and not '2'.
inline ExchangeRecord MakeRecord(std::string_view phone, std::string_view name = "",
                                 std::string_view reading = "", std::string_view usage = "1",
                                 std::string_view group = "03", unsigned char trunk = 2) {
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, phone);
    SetFieldText(record.Name, name);
    SetFieldText(record.Reading, reading);
    SetFieldText(record.Usage, usage);
    SetFieldText(record.SpeedDialGroup, group);
    record.TrunkGroup = trunk;
    return record;
}

// Refers to the live entry, so a later put shows through it; copy the entry to keep an earlier
// state. The number must lie within 0 to 9999, as nothing here checks it.
inline const SpeedDialEntry& Committed(int number) {
    return CommittedBank.SpeedDial[static_cast<std::size_t>(number)];
}
