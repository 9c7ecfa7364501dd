/*
 * Checks how CallHistoryValues turns a record's packed bytes into CP932 text. Call builds a record
 * with fixed texts and the two given bytes, and the tests compare values by index. The indexes
 * checked lie one below the matching CSV columns, as this list starts with the call date.
 */
#include "callhistory/call_history_values.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

CallHistoryRecord Call(std::uint8_t resultFlags, std::uint8_t partyTypes) {
    CallHistoryRecord record{};
    record.ItemNo = 1;
    SetFieldText(record.CallDate, "2026/12/14");
    SetFieldText(record.CallTime, "09:30:00");
    SetFieldText(record.CallerExtension, "101");
    SetFieldText(record.ReasonCode, "07");
    record.ResultFlags = resultFlags;
    record.PartyTypes = partyTypes;
    return record;
}

std::string Sjis(const char* utf8) { return Utf8ToCp932Lossy(utf8); }

// Bit 7 of flags is the answer and its low four bits the group; types holds the caller in its low
// half and the answerer in its high half. So 0x83 with 0x10 gives answered, group 03, caller 0 and
// answerer 1. An unanswered call has no answerer, and group 0 reads 00 rather than blank.
TEST(CallHistoryValues, DerivedItems) {
    struct Case {
        std::uint8_t flags, types;
        std::string caller, answer, answerer, group;
    } cases[] = {
        {0x80, 0x21, "REZUZOZ", Sjis("応答"), Sjis("一般内線"), "00"},
        {0x00, 0x21, "REZUZOZ", Sjis("不応答"), "", "00"},
        {0x83, 0x10, Sjis("インターホン"), Sjis("応答"), "REZUZOZ", "03"},
        {0x8F, 0x02, Sjis("一般内線"), Sjis("応答"), Sjis("インターホン"), "15"},
    };
    for (const Case& c : cases) {
        auto values = CallHistoryValues(Call(c.flags, c.types));
        EXPECT_EQ(values[5], c.caller) << int(c.flags) << "/" << int(c.types);
        EXPECT_EQ(values[7], c.answer);
        EXPECT_EQ(values[10], c.answerer);
        EXPECT_EQ(values[13], c.group);
        EXPECT_EQ(values[0], "2026/12/14");
        EXPECT_EQ(values[1], "09:30:00");
        EXPECT_EQ(values[3], "101");
        EXPECT_EQ(values[14], "07");
    }
}

// An empty call date blanks the derived items but not stored texts such as the time.
TEST(CallHistoryValues, EmptyRecordHasNoDerivedItems) {
    CallHistoryRecord record = Call(0x83, 0x21);
    record.CallDate.fill('\0');
    auto values = CallHistoryValues(record);
    EXPECT_EQ(values[5], "");
    EXPECT_EQ(values[7], "");
    EXPECT_EQ(values[10], "");
    EXPECT_EQ(values[13], "");
    EXPECT_EQ(values[1], "09:30:00");
    for (const std::string& value : CallHistoryValues(CallHistoryRecord{})) EXPECT_EQ(value, "");
}

}  // namespace
