#include "callhistory/call_history_line.h"

#include <gtest/gtest.h>

#include <string>

#include "callhistory/call_history_table.h"

namespace {

std::string Text(std::string_view field) { return std::string(field); }

TEST(CallHistoryTable, PutAndGetStayInsideTheThousandSlots) {
    ClearCallHistory();
    CallHistoryRecord record{};
    record.ItemNo = 1000;
    SetTerminatedFieldText(record.CallerName, "name");
    EXPECT_TRUE(PutCallHistory(999, record));
    EXPECT_FALSE(PutCallHistory(1000, record));
    EXPECT_FALSE(PutCallHistory(65535, record));

    CallHistoryRecord out{};
    out.ItemNo = 77;
    EXPECT_FALSE(GetCallHistory(1000, out));
    EXPECT_EQ(out.ItemNo, 77);  // untouched
    ASSERT_TRUE(GetCallHistory(999, out));
    EXPECT_EQ(out, record);
    ASSERT_TRUE(GetCallHistory(0, out));
    EXPECT_EQ(out, CallHistoryRecord{});  // cleared before the copy

    // A put replaces the whole slot.
    CallHistoryRecord shorter{};
    shorter.ItemNo = 1000;
    ASSERT_TRUE(PutCallHistory(999, shorter));
    ASSERT_TRUE(GetCallHistory(999, out));
    EXPECT_EQ(Text(FieldText(out.CallerName)), "");
    ClearCallHistory();
}

TEST(ParseCallHistoryLine, FullLineFillsEveryField) {
    CallHistoryRecord r = ParseCallHistoryRecord(
        "12,2026/12/01,09:15:00,09:15:20,201,\x87\x40\x89\x63\x8B\xC6,2,301,1,cb,302,5,09:20:00,"
        "00:04:40,3,01\r\n");
    EXPECT_EQ(r.ItemNo, 12);
    EXPECT_EQ(Text(FieldText(r.CallDate)), "2026/12/01");
    EXPECT_EQ(Text(FieldText(r.CallTime)), "09:15:00");
    EXPECT_EQ(Text(FieldText(r.RingEndTime)), "09:15:20");
    EXPECT_EQ(Text(FieldText(r.CallerExtension)), "201");
    EXPECT_EQ(Text(FieldText(r.CallerName)), "\x87\x40\x89\x63\x8B\xC6");  // ①営業
    EXPECT_EQ(r.PartyTypes, 0x52);
    EXPECT_EQ(Text(FieldText(r.CalledParty)), "301");
    EXPECT_EQ(r.ResultFlags, 0x83);
    EXPECT_EQ(Text(FieldText(r.CallbackParty)), "cb");
    EXPECT_EQ(Text(FieldText(r.AnsweringParty)), "302");
    EXPECT_EQ(Text(FieldText(r.EndTime)), "09:20:00");
    EXPECT_EQ(Text(FieldText(r.TalkTime)), "00:04:40");
    EXPECT_EQ(Text(FieldText(r.ReasonCode)), "01");
}

TEST(ParseCallHistoryLine, ColumnRules) {
    struct Case {
        const char* line;
        std::uint8_t resultFlags;
        std::uint8_t partyTypes;
        const char* reason;
        const char* callerName;
    };
    const Case cases[] = {
        // Answered column: only its lowest bit survives, as bit 7.
        {"1,d,,,,n,0,,1,,,0,,,0,", 0x80, 0x00, "", "n"},
        {"1,d,,,,n,0,,2,,,0,,,0,", 0x00, 0x00, "", "n"},
        {"1,d,,,,n,0,,3,,,0,,,0,", 0x80, 0x00, "", "n"},
        // Group number ORed into the low bits; answerer type shifted into the high half.
        {"1,d,,,,n,1,,1,,,2,,,15,", 0x8F, 0x21, "", "n"},
        // Reason code: two characters after the comma that ends column 14.
        {"1,d,,,,n,0,,0,,,0,,,0,123", 0x00, 0x00, "12", "n"},
        {"1,d,,,,n,0,,0,,,0,,,0,7", 0x00, 0x00, "7", "n"},
        {"1,d,,,,n,0,,0,,,0,,,0,,99", 0x00, 0x00, "", "n"},
        {"1,d,,,,n,0,,0,,,0,,,0,5,extra,columns", 0x00, 0x00, "5", "n"},
        // Column 14 without its closing comma is ignored, and so is the reason code.
        {"1,d,,,,n,0,,0,,,0,,,9", 0x00, 0x00, "", "n"},
        // Over-long values are cut to the width.
        {"1,d,,,,ABCDEFGHIJK,0,,0,,,0,,,0,", 0x00, 0x00, "", "ABCDEFGHIJ"},
        // A comma inside a value ends the column and shifts the rest.
        {"1,d,,,,Sato,Ltd,0,,1,,,0,,,0,", 0x00, 0x00, "0", "Sato"},
        // A short line: the last column without a comma is not taken.
        {"1,d,,,,Name", 0x00, 0x00, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CallHistoryRecord r = ParseCallHistoryRecord(c.line);
        EXPECT_EQ(r.ResultFlags, c.resultFlags);
        EXPECT_EQ(r.PartyTypes, c.partyTypes);
        EXPECT_EQ(Text(FieldText(r.ReasonCode)), c.reason);
        EXPECT_EQ(Text(FieldText(r.CallerName)), c.callerName);
    }
    // The line end is not data: "1" followed by CR LF is the reason code "1".
    EXPECT_EQ(Text(FieldText(ParseCallHistoryRecord("1,,,,,,,,,,,,,,,1\r\n").ReasonCode)), "1");
    EXPECT_EQ(Text(FieldText(ParseCallHistoryRecord("1,,,,,,,,,,,,,,,\r\n").ReasonCode)), "");
    // Widths of every text column.
    CallHistoryRecord r = ParseCallHistoryRecord(
        "1,12345678901,123456789,123456789,12345,12345678901,0,12345678901,0,12345678901,"
        "12345678901,0,123456789,123456789,0,");
    EXPECT_EQ(Text(FieldText(r.CallDate)), "1234567890");
    EXPECT_EQ(Text(FieldText(r.CallTime)), "12345678");
    EXPECT_EQ(Text(FieldText(r.RingEndTime)), "12345678");
    EXPECT_EQ(Text(FieldText(r.CallerExtension)), "1234");
    EXPECT_EQ(Text(FieldText(r.CalledParty)), "1234567890");
    EXPECT_EQ(Text(FieldText(r.CallbackParty)), "1234567890");
    EXPECT_EQ(Text(FieldText(r.AnsweringParty)), "1234567890");
    EXPECT_EQ(Text(FieldText(r.EndTime)), "12345678");
    EXPECT_EQ(Text(FieldText(r.TalkTime)), "12345678");
}

TEST(ParseCallHistoryLine, ItemNumberChoosesTheSlotAndOutOfRangeIsDropped) {
    ClearCallHistory();
    struct Case {
        const char* line;
        bool stored;
        std::uint16_t slot;
    };
    const Case cases[] = {
        {"1,a,", true, 0},
        {" 1000,b,", true, 999},
        {"1001,c,", false, 0},
        {"0,d,", false, 0},
        {"-3,e,", false, 0},
        {"abc,f,", false, 0},
        {"", false, 0},
        {"\x8D\x80\x94\xD4,g,", false, 0},  // the column line's 項番
        {"+7,h,", true, 6},
        {"000123456,i,", true, 11},  // only the first five characters count: 00012
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseCallHistoryLine(c.line), c.stored);
        if (!c.stored) continue;
        CallHistoryRecord out{};
        ASSERT_TRUE(GetCallHistory(c.slot, out));
        EXPECT_EQ(out.ItemNo, c.slot + 1);
    }
    // The later of two lines with the same item number wins.
    ASSERT_TRUE(ParseCallHistoryLine("1,later,"));
    CallHistoryRecord out{};
    GetCallHistory(0, out);
    EXPECT_EQ(Text(FieldText(out.CallDate)), "later");
    ClearCallHistory();
}

TEST(ParseCallHistoryLine, OverlongLineIsReadUpToTheBufferAndNothingAfterAZeroByte) {
    std::string longLine = "5," + std::string(5000, 'x');
    longLine += ",0,,0,,,0,,,0,99";
    CallHistoryRecord r = ParseCallHistoryRecord(longLine);
    EXPECT_EQ(r.ItemNo, 5);
    EXPECT_EQ(Text(FieldText(r.CallDate)), "");  // its comma lies beyond the 4999th byte

    std::string withZero = std::string("5,date,") + '\0' + "time,";
    EXPECT_EQ(Text(FieldText(ParseCallHistoryRecord(withZero).CallTime)), "");
}

TEST(CallHistoryCsvColumns, DerivedColumns) {
    CallHistoryRecord r{};
    r.ItemNo = 3;
    SetTerminatedFieldText(r.CallDate, "2026/12/01");
    SetTerminatedFieldText(r.ReasonCode, "07");
    r.PartyTypes = 0x21;
    r.ResultFlags = 0x83;
    auto columns = CallHistoryCsvColumns(r);
    EXPECT_EQ(columns[0], "3");
    EXPECT_EQ(columns[1], "2026/12/01");
    EXPECT_EQ(columns[6], "1");
    EXPECT_EQ(columns[8], "1");
    EXPECT_EQ(columns[11], "2");
    EXPECT_EQ(columns[14], "03");
    EXPECT_EQ(columns[15], "07");

    r.ResultFlags = 0x0C;  // not answered, group 12
    columns = CallHistoryCsvColumns(r);
    EXPECT_EQ(columns[8], "0");
    EXPECT_EQ(columns[11], "");
    EXPECT_EQ(columns[14], "12");

    r.ResultFlags = 0x80;  // answered, no group, and no call date
    SetTerminatedFieldText(r.CallDate, "");
    columns = CallHistoryCsvColumns(r);
    EXPECT_EQ(columns[6], "");
    EXPECT_EQ(columns[8], "");
    EXPECT_EQ(columns[11], "2");
    EXPECT_EQ(columns[14], "");
}

}  // namespace
