// The start-up state of everything the page generator and the form decoder touch, and short ways
// to fill entries and build submitted bodies.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "callhistory/call_history_table.h"
#include "interpreter/terminal_record.h"
#include "phonebook/edit_check.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "unit/phonebook/phone_book_fixture.h"
#include "web/staged_speed_dial.h"

class EditorTest : public PhoneBookTest {
  protected:
    void SetUp() override {
        PhoneBookTest::SetUp();
        ClearUsageRetryMarks();
        ClearCallHistory();
        ResetTerminals();
    }
    void TearDown() override { DuplicateCheck = 1; }
};

// The six submitted values of one speed-dial entry, as the page holds them.
struct FormEntry {
    std::string phone, name, reading, usage = "0", group, trunk = "0";
};

// Form encoding as a browser does it: letters, digits and "-", "_", ".", "*" plain, a blank as
// "+", every other byte as %XX.
inline std::string FormEncode(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || c == '-' || c == '_' || c == '.' || c == '*') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        }
    }
    return out;
}

// The body of a speed-dial sub-page: all 50 entries of the block of `first`, in order, each with
// its six fields; entries not given are submitted empty (usage 0).
inline std::string SpeedDialBody(int first, const std::map<int, FormEntry>& entries) {
    std::string body;
    for (int number = first; number < first + 50; ++number) {
        auto found = entries.find(number);
        FormEntry entry = found == entries.end() ? FormEntry{} : found->second;
        const std::string fields[6] = {entry.phone, entry.name,  entry.reading,
                                       entry.usage, entry.group, entry.trunk};
        for (int item = 1; item <= 6; ++item) {
            char name[32];
            std::snprintf(name, sizeof name, "m070_%04dn%d=", number, item);
            if (!body.empty()) body += '&';
            body += name + FormEncode(fields[item - 1]);
        }
    }
    return body;
}

// The form entry that shows what a bank holds, so that a body can resubmit the rest unchanged.
inline FormEntry FormEntryOf(PhoneBookBank& bank, int number) {
    ExchangeRecord record;
    GetSpeedDial(bank, number, record);
    return FormEntry{std::string(FieldText(record.PhoneNumber)),
                     std::string(FieldText(record.Name)),
                     std::string(FieldText(record.Reading)),
                     std::string(FieldText(record.Usage)),
                     std::string(FieldText(record.SpeedDialGroup)),
                     std::string(1, static_cast<char>(record.TrunkGroup))};
}
