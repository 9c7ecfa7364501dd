/*
 * Generates page scripts from stored records and compares them byte for byte with text assembled
 * by the helpers at the top. A test that needs data stores it first, then calls GenerateScript
 * with a page name, an optional query and a size limit, and checks the text and often the returned
 * number: the space left, or -1. The page name chooses the source, the query a sub-page or an
 * entry of it, and the limit decides which values still get in. The last test checks string
 * escaping on its own, without stored data.
 */
#include "web/script_generator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "callhistory/call_history_table.h"
#include "editor_fixture.h"
#include "phonebook/extension_directory.h"
#include "platform/text_encoding.h"
#include "web/script_file.h"
#include "web/script_string.h"

namespace {

// CP932 bytes are written as escapes so that they do not depend on the encoding of the source. The
// name takes 8 bytes, which the limit test counts on.
const std::string kName = "\x87\x8A\x83\x65\x83\x58\x83\x67";  // ㈱テスト
const std::string kReading = "\xC3\xBD\xC4";                   // ﾃｽﾄ

// Values are inserted as they are, so a caller passes them already escaped. An empty vector would
// leave a blank after the bracket, unlike the arVals=[] of pages without values.
std::string Quoted(const std::vector<std::string>& values) {
    std::string text = "arVals=[ ";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ",\"" : "\"") + values[i] + "\"";
    return text + "];\r\n//-->";
}

// The six values of entries first..first+49 when every entry is empty except those given.
std::vector<std::string> SpeedDialValues(int first, const std::vector<std::string>& empty,
                                         int filled = -1,
                                         const std::vector<std::string>& filledValues = {}) {
    std::vector<std::string> values;
    for (int number = first; number < first + 50; ++number) {
        const auto& six = number == filled ? filledValues : empty;
        values.insert(values.end(), six.begin(), six.end());
    }
    return values;
}

// The two differ only in the fifth value of an empty entry: nothing in one bank, 01 in the other.
const std::vector<std::string> kEmptyWorking = {"", "", "", "0", "", "0"};
const std::vector<std::string> kEmptyCommitted = {"", "", "", "0", "01", "0"};

// The last number of arParam matches the values per entry: 6 for these pages, 15 in the call
// history block.
std::string Paging(int from, int to) {
    return "var arFormat=[\"m070_0000\",\"n\"];\r\nvar arSeq=[1,0,0];\r\nvar arParam=[" +
           std::to_string(from) + "," + std::to_string(to) + ",1,6];\r\n\r\n";
}

std::string Generate(std::string_view page, std::optional<std::string_view> query,
                     int* result = nullptr, int limit = kScriptLimit) {
    std::string out;
    int remaining = GenerateScript(page, out, limit, query);
    if (result != nullptr) *result = remaining;
    return out;
}

using ScriptGeneratorTest = EditorTest;

TEST_F(ScriptGeneratorTest, SpeedDialFirstSubPageIsExactBytes) {
    ASSERT_TRUE(PutSpeedDial(0, MakeRecord("0312345678", kName, kReading, "1", "03", 2)));
    ResetWorkingBanks();
    int remaining = 0;
    std::string script = Generate("16tansyuku_01m.js", "1", &remaining);
    EXPECT_EQ(script, "<!--\r\n" + Paging(0, 49) +
                          Quoted(SpeedDialValues(0, kEmptyWorking, 0,
                                                 {"0312345678", kName, kReading, "1", "03", "2"})));
    // The result is the limit less the whole script, opening line and paging block included.
    EXPECT_EQ(remaining, kScriptLimit - static_cast<int>(script.size()));
}

// Sub-page n starts at entry (n - 1) * 50: query 3 gives 100 to 149, and 200 gives 9950 to 9999,
// the last one.
TEST_F(ScriptGeneratorTest, SpeedDialQueryChoosesTheSubPage) {
    ASSERT_TRUE(PutSpeedDial(120, MakeRecord("0120", "", "", "2", "05", 6)));
    ASSERT_TRUE(PutSpeedDial(9999, MakeRecord("9", "", "", "1", "15", 1)));
    ResetWorkingBanks();
    EXPECT_EQ(
        Generate("16tansyuku_01m.js", "3"),
        "<!--\r\n" + Paging(100, 149) +
            Quoted(SpeedDialValues(100, kEmptyWorking, 120, {"0120", "", "", "2", "05", "6"})));
    EXPECT_EQ(
        Generate("16tansyuku_01m.js", "200"),
        "<!--\r\n" + Paging(9950, 9999) +
            Quoted(SpeedDialValues(9950, kEmptyWorking, 9999, {"9", "", "", "1", "15", "1"})));
}

// With 201, 0 or no query the entries 0 to 49 are still written, but the arFormat, arSeq and
// arParam lines are missing.
TEST_F(ScriptGeneratorTest, QueryOutsideTheSubPagesGivesTheFirstWithoutPaging) {
    const std::string expected = "<!--\r\n" + Quoted(SpeedDialValues(0, kEmptyWorking));
    for (std::optional<std::string_view> query :
         {std::optional<std::string_view>("201"), std::optional<std::string_view>("0"),
          std::optional<std::string_view>(std::nullopt)}) {
        EXPECT_EQ(Generate("16tansyuku_01m.js", query), expected) << query.value_or("none");
    }
}

TEST_F(ScriptGeneratorTest, EmptyEntryDependsOnTheSourceBank) {
    EXPECT_EQ(Generate("16tansyuku_01m.js", std::nullopt),
              "<!--\r\n" + Quoted(SpeedDialValues(0, kEmptyWorking)));
    // The switch is read when the script is generated: the same page changes although no record
    // was stored in between.
    DuplicateCheck = 0;
    EXPECT_EQ(Generate("16tansyuku_01m.js", std::nullopt),
              "<!--\r\n" + Quoted(SpeedDialValues(0, kEmptyCommitted)));
}

TEST_F(ScriptGeneratorTest, ExtensionPageWithAndWithoutQuery) {
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, "301");
    SetFieldText(record.Name, "\x93\xE0\x90\xFC");  // 内線
    SetFieldText(record.Reading, "\xC5\xB2");
    ASSERT_TRUE(PutExtension(301, record));
    std::vector<std::string> values = {"301", "\x93\xE0\x90\xFC", "\xC5\xB2"};
    // Positions without a record still give their number, followed by two empty texts, so each of
    // the 12 positions keeps three values.
    for (int position = 302; position <= 312; ++position) {
        values.insert(values.end(), {std::to_string(position), "", ""});
    }
    EXPECT_EQ(Generate("23naisen_02m.js", std::nullopt), "<!--\r\n" + Quoted(values));
    int result = 0;
    // This page takes no query. The failure comes after the opening line was written, so text in
    // the output does not mean success; the -1 does.
    EXPECT_EQ(Generate("23naisen_02m.js", "1", &result), "<!--\r\n");
    EXPECT_EQ(result, -1);
}

TEST_F(ScriptGeneratorTest, RefusedNamesProduceNothing) {
    // Each name breaks one part of the form: the underscore, the leading digits, a group such as
    // 00 or 28, or a page number that is absent or out of range for its group. Unlike the query
    // above, these leave the output empty.
    for (std::string_view page :
         {"16tansyuku01m.js", "tansyuku_01m.js", "00x_01m.js", "28x_01m.js", "16tansyuku_02m.js",
          "23naisen_04m.js", "24history_00m.js", "23naisen_m.js", ""}) {
        int result = 0;
        EXPECT_EQ(Generate(page, "1", &result), "") << page;
        EXPECT_EQ(result, -1) << page;
    }
    int result = 0;
    // A limit of 16 is turned down before anything is written, although the 6 characters of the
    // opening line would fit.
    EXPECT_EQ(Generate("16tansyuku_01m.js", "1", &result, 16), "");
    EXPECT_EQ(result, -1);
}

TEST_F(ScriptGeneratorTest, PagesWithoutDescriptorsGiveAnEmptyArray) {
    EXPECT_EQ(Generate("01hosyu_01m.js", std::nullopt), "<!--\r\narVals=[];\r\n//-->");
    EXPECT_EQ(Generate("17tel_01m.js", "4"), "<!--\r\narVals=[];\r\n//-->");
}

TEST_F(ScriptGeneratorTest, InterpreterEntriesGiveEmptyValuesOfTheirCount) {
    // Group 19: i92 entries, 30 x 3 values for the entry the query names; group 18: i14, 2 sets.
    std::string i92 = Generate("19one_01m.js", "5");
    EXPECT_EQ(i92, "<!--\r\n" + Quoted(std::vector<std::string>(90)));
    std::string i14 = Generate("18nandemo_01m.js", "2");
    EXPECT_EQ(i14, "<!--\r\n" + Quoted(std::vector<std::string>(256)));
}

TEST_F(ScriptGeneratorTest, LimitLeavesOutValuesThatNoLongerFit) {
    ASSERT_TRUE(PutSpeedDial(0, MakeRecord("0312345678", kName, kReading, "1", "03", 2)));
    ResetWorkingBanks();
    const std::string head = "<!--\r\n" + Paging(0, 49) + "arVals=[ \"";
    const int size = static_cast<int>(head.size());
    // Room for two values, their separators and the closing: the rest is left out, the values
    // written keep their places and the array is closed.
    int result = 0;
    // After the head come 13 characters for the first value and its separators, 8 for the name and
    // 10 for the last quote and the closing: 31, under a limit of 32. The next call allows exactly
    // 31 and already loses the name, so an exact fit is not enough.
    std::string script = Generate("16tansyuku_01m.js", "1", &result, size + 13 + 11 + 8);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(script, head + "0312345678\",\"" + kName + "\"];\r\n//-->");
    // The reading would fit alone, but not after a value that was left out.
    script = Generate("16tansyuku_01m.js", "1", &result, size + 13 + 10 + 8);
    EXPECT_EQ(script, head + "0312345678\"];\r\n//-->");
    // With 7 or fewer characters left the closing is not written.
    script = Generate("16tansyuku_01m.js", "1", &result, size + 7);
    // The text then stops right after an opening quote, and -1 is what tells the caller that it is
    // cut.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(script, head);
}

TEST_F(ScriptGeneratorTest, CallHistorySubPages) {
    for (std::uint16_t slot = 0; slot < 3; ++slot) {
        CallHistoryRecord record{};
        record.ItemNo = static_cast<std::uint16_t>(slot + 1);
        SetFieldText(record.CallDate, "2026/12/14");
        SetFieldText(record.CallerName, "\x83\x5C\x83\x74\x83\x67");  // ソフト: trail byte 0x5C
        record.ResultFlags = 0x83;
        record.PartyTypes = 0x21;
        ASSERT_TRUE(PutCallHistory(slot, record));
    }
    std::string script = Generate("24history_01m.js", "1");
    const std::string head =
        "<!--\r\nvar arFormat=[\"m073_0000\",\"n00\"];\r\nvar arSeq=[1,0,0];\r\n"
        "var arParam=[1,50,1,15];\r\n\r\n";
    // ASSERT, because substr further down throws when the script is shorter than the head.
    ASSERT_EQ(script.substr(0, head.size()), head);
    // The 15 values of one record; fields left zero give empty strings but keep their places.
    // Texts are converted because the script holds CP932.
    std::vector<std::string> record = {"2026/12/14",
                                       "",
                                       "",
                                       "",
                                       "\x83\x5C\x83\x74\x83\x67",
                                       "REZUZOZ",
                                       "",
                                       Utf8ToCp932Lossy("応答"),
                                       "",
                                       "",
                                       Utf8ToCp932Lossy("一般内線"),
                                       "",
                                       "",
                                       "03",
                                       ""};
    std::vector<std::string> values;
    for (int n = 0; n < 3; ++n) values.insert(values.end(), record.begin(), record.end());
    // 50 records of 15 values are always written: three records fill 45 places, and the other 705
    // are empty strings.
    values.resize(750);
    EXPECT_EQ(script.substr(head.size()), Quoted(values));

    script = Generate("24history_01m.js", "20");
    EXPECT_NE(script.find("var arParam=[951,1000,1,15];\r\n"), std::string::npos);
    EXPECT_EQ(script,
              "<!--\r\nvar arFormat=[\"m073_0000\",\"n00\"];\r\nvar arSeq=[1,0,0];\r\n"
              "var arParam=[951,1000,1,15];\r\n\r\n" +
                  Quoted(std::vector<std::string>(750)));
}

TEST_F(ScriptGeneratorTest, TextsFromOutsideCannotEndTheirString) {
    CallHistoryRecord record{};
    record.ItemNo = 1;
    SetFieldText(record.CallDate, "a\"b\\c");
    // The trail byte of both characters is 0x5C, the code of a backslash. Doubling it would break
    // the character, so escaping has to step over whole pairs.
    SetFieldText(record.CallerName, "<\r\n\x83\x5C\x95\x5C");  // <, CR, LF, ソ, 表
    ASSERT_TRUE(PutCallHistory(0, record));
    std::string script = Generate("24history_01m.js", std::nullopt);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(
        script.rfind(
            "<!--\r\narVals=[ \"a\\\"b\\\\c\",\"\",\"\",\"\",\"\\x3C\\r\\n\x83\x5C\x95\x5C\",", 0),
        0u)
        << script.substr(0, 80);
}

TEST(ScriptString, EscapesAwareOfDoubleByteCharacters) {
    struct Case {
        // Bytes that form no valid pair lose their lead byte to a question mark, and the second
        // byte is then escaped by itself: 85 5C and a quote become ?, two backslashes and an
        // escaped quote. The < is written as \x3C because a browser ends the script at </script>
        // even inside a string.
        std::string value, expected;
    } cases[] = {
        {"0312345678", "0312345678"},
        {"\x87\x8A\x83\x65\x83\x58\x83\x67", "\x87\x8A\x83\x65\x83\x58\x83\x67"},
        {"\xC3\xBD\xC4", "\xC3\xBD\xC4"},  // half-width katakana
        {"\x83\x5C", "\x83\x5C"},          // ソ: trail byte 0x5C stays
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"</script>", "\\x3C/script>"},
        {"a\rb\nc\td\x7F", "a\\rb\\nc\\x09d\\x7F"},
        {"\x81\"", "?\\\""},          // a lead byte cannot swallow the quote after it
        {"\x85\x5C\"", "?\\\\\\\""},  // an unmapped pair: its 0x5C is a backslash
        {"\x83", "?"},                // a lead byte at the end
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptString(c.value), c.expected) << c.value;
}

}  // namespace
