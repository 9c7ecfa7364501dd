/*
 * Drives the phone-book search scripts with request paths and queries and compares the bytes they
 * produce. Tests that go through Produce fill the banks first, call ResetWorkingBanks when they
 * wrote to the committed side, and then ask for the script. The last test calls MakeSearchScript
 * directly to see what it refuses. The expected texts fix the framing, the count at the head of
 * arVals and the order of the values.
 */
#include "web/search_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "editor_fixture.h"
#include "phonebook/extension_directory.h"
#include "web/script_file.h"
#include "web/script_generator.h"

namespace {

// Record texts are CP932 bytes as the bank holds them, while the query arrives as percent-encoded
// UTF-8, so a match needs both brought to a common form.
const std::string kName = "\x8E\x52\x93\x63\x8F\xA4\x8E\x96";         // 山田商事
const std::string kReading = "\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE";  // ﾔﾏﾀﾞｼｮｳｼﾞ
const std::string kYamada = "%E3%82%84%E3%81%BE%E3%81%A0";  // やまだ, as a browser sends it

class SearchScriptTest : public EditorTest {
  protected:
    // The script as the server produces it for a request path and query.
    std::string Produce(const std::string& path, const std::string& query) {
        std::string script;
        // EXPECT, because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(MakeScriptFile(path, query, m_modified, script)) << path << "?" << query;
        return script;
    }
    int m_modified = 0;
};

TEST_F(SearchScriptTest, FindListsKeyAndValuesOfEveryMatch) {
    // The hiragana query has to match half-width katakana readings. Speed dial 12 gets the key
    // "0012", extension 301 the key "E301"; the record without a group lists an empty fifth value.
    PutSpeedDial(12, MakeRecord("03-1234-5678", kName, kReading, "101"));
    PutExtension(301, MakeRecord("401", "\x8E\x52\x93\x63", "\xD4\xCF\xC0\xDE"));
    ResetWorkingBanks();
    EXPECT_EQ(Produce("\\hoshu\\vx_find.js", kYamada),
              "<!--\r\narVals=[2,\"0012\",\"03-1234-5678\",\"" + kName + "\",\"" + kReading +
                  "\",\"101\",\"E301\",\"401\",\"\x8E\x52\x93\x63\",\"\xD4\xCF\xC0\xDE\",\"\"];"
                  "\r\n//-->");
    EXPECT_EQ(Produce("\\vx_find.js", "%E9%88%B4%E6%9C%A8"), "<!--\r\narVals=[0];\r\n//-->");
}

TEST_F(SearchScriptTest, FindReadsTheBankThePagesShowAndSettlesNothing) {
    // A checked edit waiting for its commit: found in WorkingBank, CommittedBank left alone.
    PutSpeedDialInto(WorkingBank, 7, MakeRecord("0451112222", "ABC"));
    m_modified = 1;
    const PhoneBookBank committed = CommittedBank;
    EXPECT_NE(Produce("\\vx_find.js", "abc").find("\"0007\",\"0451112222\",\"ABC\""),
              std::string::npos);
    EXPECT_EQ(m_modified, 1);
    EXPECT_EQ(std::memcmp(&committed, &CommittedBank, sizeof committed), 0);
    // With the duplicate check off the pages show CommittedBank.
    DuplicateCheck = 0;
    // The record is in WorkingBank alone, so a count of 0 shows which bank was read.
    EXPECT_EQ(Produce("\\vx_find.js", "abc"), "<!--\r\narVals=[0];\r\n//-->");
}

TEST_F(SearchScriptTest, FindListsAtMostAHundredAndCountsAll) {
    for (int number = 0; number < 150; ++number) PutSpeedDial(number, MakeRecord("", "ABC"));
    ResetWorkingBanks();
    const std::string script = Produce("\\vx_find.js", "abc");
    EXPECT_TRUE(script.starts_with("<!--\r\narVals=[150,\"0000\","));
    // A match is five quoted strings, hence ten quotation marks. The count stays at 150 although
    // the list ends at "0099".
    EXPECT_EQ(std::count(script.begin(), script.end(), '"'), kMaxListedMatches * 5 * 2);
    EXPECT_NE(script.find("\"0099\""), std::string::npos);
    EXPECT_EQ(script.find("\"0100\""), std::string::npos);
}

TEST_F(SearchScriptTest, FindStaysWithinThePagesScriptLimit) {
    // Control bytes are written as four-character escapes. A put makes them blanks, so they
    // are set into the bank directly: the script keeps its limit whatever the bank holds.
    const std::string controls(20, '\x01');
    for (int number = 0; number < 100; ++number) {
        PutSpeedDial(number, MakeRecord("123"));
        SetFieldText(CommittedBank.SpeedDial[number].Name, controls);
        SetFieldText(CommittedBank.SpeedDial[number].Reading, controls);
    }
    ResetWorkingBanks();
    const std::string script = Produce("\\vx_find.js", "123");
    EXPECT_TRUE(script.starts_with("<!--\r\narVals=[100,\"0000\","));
    // The list ends in a closed string and bracket, so the limit cuts between matches.
    EXPECT_TRUE(script.ends_with("\"];\r\n//-->"));
    EXPECT_LE(script.size(), static_cast<std::size_t>(kScriptLimit));
    const auto listed = std::count(script.begin(), script.end(), '"') / 10;
    // Fewer than 100 listed means that the size limit ended the list before the match limit did.
    EXPECT_GT(listed, 10);
    EXPECT_LT(listed, 100);
}

TEST_F(SearchScriptTest, FreeNumbersOfABlockAndCountsPerBlock) {
    for (int number = 500; number < 998; ++number) PutSpeedDial(number, MakeRecord("123"));
    PutSpeedDial(9999, MakeRecord("", "", "\xB1"));
    ResetWorkingBanks();
    // A block is 500 numbers: block 1 is 500 to 999, of which 500 to 997 are taken. Number 9999
    // holds a reading alone and still counts as used, leaving 499 free in block 19.
    EXPECT_EQ(Produce("\\vx_free.js", "1"), "<!--\r\narVals=[2,998,999];\r\n//-->");
    EXPECT_EQ(Produce("\\vx_free.js", "19").substr(0, 30), "<!--\r\narVals=[499,9500,9501,95");
    EXPECT_EQ(Produce("\\vx_count.js", ""),
              "<!--\r\narVals=[499,0,498,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1];\r\n//-->");
}

TEST_F(SearchScriptTest, OtherNamesAndBlocksProduceNothing) {
    const struct {
        const char* name;
        const char* query;
    } cases[] = {{"vx_free.js", "20"}, {"vx_free.js", ""},     {"vx_free.js", "1a"},
                 {"vx_free.js", "-1"}, {"vx_other.js", "abc"}, {"16tansyuku_01m.js", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string("?") + c.query);
        // Filled beforehand to show that a refusal also clears the output. Block 20 is one past
        // the last.
        std::string script = "old";
        EXPECT_FALSE(MakeSearchScript(c.name, c.query, script));
        EXPECT_EQ(script, "");
    }
}

}  // namespace
