/*
 * Checks saving the in-memory call history to a CSV file and loading it back, against the exact
 * bytes on disk. A test fills the process-wide table through ParseCallHistoryLine, saves or loads
 * a file in a temporary folder, then inspects the file, the table, g_HeaderAnnotation and the
 * recorded messages and cursor changes. The fixed clock makes the header record predictable. Table
 * and annotation outlive a test, so the fixture resets both before and after, and a round trip has
 * to clear them in between or leftovers would pass for loaded data.
 */
#include "callhistory/call_history_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callhistory/call_history_line.h"
#include "callhistory/call_history_table.h"
#include "phonebook/header_record.h"
#include "platform/text_encoding.h"
#include "support/fake_clock.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"

namespace {

const LocalTime kSaveTime{2026, 12, 14, 9, 30, 0};
const std::string kColumnLine =
    Utf8ToCp932Lossy(
        "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,"
        "呼出先名称／内線番号,"
        "応答種別,折り返し発信者名称／内線番号,応答者名称／内線番号,応答者種別,終話時刻,通話時間,"
        "電話機グループ番号,理由コード") +
    "\r\n";

// Marks the start of field1 and field4 and index 71 of field6 and leaves the rest blank, so a
// shifted or shortened field shows up after a round trip.
HeaderAnnotation SampleAnnotation() {
    HeaderAnnotation a = HeaderAnnotation::Blank();
    std::string name = "\x87\x8A\x83\x65\x83\x58\x83\x67";  // ㈱テスト
    std::copy(name.begin(), name.end(), a.field1.begin());
    a.field4[0] = '7';
    a.field6[71] = 'Z';
    return a;
}

class CallHistoryCsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearCallHistory();
        g_HeaderAnnotation = HeaderAnnotation::Blank();
    }
    void TearDown() override {
        ClearCallHistory();
        g_HeaderAnnotation = HeaderAnnotation::Blank();
    }

    // Copies used and empty slots alike, so that two tables can be compared whole. The 16-bit
    // index ends the loop only while the capacity fits in 16 bits.
    std::vector<CallHistoryRecord> Table() const {
        std::vector<CallHistoryRecord> records(kCallHistoryCapacity);
        for (std::uint16_t i = 0; i < kCallHistoryCapacity; ++i) GetCallHistory(i, records[i]);
        return records;
    }
    // Reads the annotation at the moment of the call, so build the expected text while
    // g_HeaderAnnotation still holds what was saved.
    std::string Header() const { return FormatFileHeaderRecord(kSaveTime, g_HeaderAnnotation); }

    TempDir m_dir;
    CRecordingUiPort m_ui;
    FakeClock m_clock{kSaveTime};
};

// Slot 6 stays empty, so the save stops after item 5 and item 7 is not written. Item 2 was not
// answered: its answerer type 4 comes out blank, as does group 0. Item 3 has no call date, which
// blanks caller type 7 and the answered flag, yet answerer type 0 and group 12 are written. Group
// 3 of item 1 is padded to 03.
TEST_F(CallHistoryCsvTest, SaveWritesHeaderColumnLineAndRecordsUpToTheFirstEmptySlot) {
    g_HeaderAnnotation = SampleAnnotation();
    ParseCallHistoryLine(
        "1,2026/12/01,09:15:00,09:15:20,201,\x87\x40\x89\x63\x8B\xC6,2,301,1,,302,"
        "5,09:20:00,00:04:40,3,01");
    ParseCallHistoryLine("2,2026/12/01,10:00:00,10:00:30,202,,1,301,0,,,4,,,0,");
    ParseCallHistoryLine("3,,,,,,7,,1,,,,,,12,");
    for (const char* line : {"4,a,", "5,b,", "7,after the gap,"}) ParseCallHistoryLine(line);

    ASSERT_EQ(SaveCallHistoryCsv(m_dir / "history.csv", m_ui, m_clock), 1);
    EXPECT_EQ(ReadFileBytes(m_dir / "history.csv"),
              Header() + kColumnLine +
                  "1,2026/12/01,09:15:00,09:15:20,201,\x87\x40\x89\x63\x8B\xC6,2,301,1,,302,5,"
                  "09:20:00,00:04:40,03,01\r\n"
                  "2,2026/12/01,10:00:00,10:00:30,202,,1,301,0,,,,,,,\r\n"
                  "3,,,,,,,,,,,0,,,12,\r\n"
                  "4,a,,,,,0,,0,,,,,,,\r\n"
                  "5,b,,,,,0,,0,,,,,,,\r\n");
    // The save time takes 12 digits, down to the minute, and a comma follows, so field1 begins at
    // byte 13 of the header.
    EXPECT_TRUE(Header().starts_with("202612140930,\x87\x8A"));
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false}));
}

TEST_F(CallHistoryCsvTest, EmptyTableSavesHeaderAndColumnLineOnly) {
    ASSERT_EQ(SaveCallHistoryCsv(m_dir / "empty.csv", m_ui, m_clock), 1);
    EXPECT_EQ(ReadFileBytes(m_dir / "empty.csv"), Header() + kColumnLine);
}

// All 1000 slots are filled, so no empty slot ends the save early. Days run from 10 to 37: dates
// are compared as text and need not exist. For n = 17 the caller type is 2, the answerer type 1
// and the group 1, stored as PartyTypes 0x12 and ResultFlags 0x81.
TEST_F(CallHistoryCsvTest, SaveAndLoadGiveBackTheSameTableAndAnnotation) {
    g_HeaderAnnotation = SampleAnnotation();
    for (int n = 1; n <= 1000; ++n) {
        std::string line =
            std::to_string(n) + ",2026/12/" + std::to_string(n % 28 + 10) + ",09:15:00,09:15:20,2" +
            std::to_string(n % 100) + ",\x87\x40\x87\x8A\x81\x60\xB1," + std::to_string(n % 3) +
            ",301," + std::to_string(n % 2) + ",cb,ans," + std::to_string(n % 16) +
            ",09:20:00,00:04:40," + std::to_string(n % 16) + "," + std::to_string(n % 100);
        ASSERT_TRUE(ParseCallHistoryLine(line));
    }
    std::vector<CallHistoryRecord> saved = Table();
    ASSERT_EQ(SaveCallHistoryCsv(m_dir / "h.csv", m_ui, m_clock), 1);

    ClearCallHistory();
    g_HeaderAnnotation = HeaderAnnotation::Blank();
    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "h.csv", m_ui), 1);
    // Records that were not answered lose their answerer type in the file; everything else,
    // the CP932 name included, comes back byte for byte.
    for (CallHistoryRecord& r : saved) {
        // The high half holds the answerer type. For n = 18 the caller type is 0 and the answerer
        // type 2, so 0x20 is expected back as 0x00.
        if ((r.ResultFlags & kAnsweredFlag) == 0) r.PartyTypes &= 0x0F;
    }
    EXPECT_TRUE(Table() == saved);
    EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation());
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false, true, false}));
}

// Loading does not stop at the missing item 2, unlike saving, and a bare LF ends a line as well as
// CR LF. Item 9 from before the load has to be gone although the file does not mention it.
TEST_F(CallHistoryCsvTest, LoadEmptiesTheTableAndTakesAFileWithoutHeaderFromItsFirstLine) {
    ParseCallHistoryLine("9,old,");
    g_HeaderAnnotation = SampleAnnotation();
    WriteFileBytes(m_dir / "plain.csv", "1,first,\n3,third,\r\n");
    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "plain.csv", m_ui), 1);
    std::vector<CallHistoryRecord> table = Table();
    EXPECT_EQ(FieldText(table[0].CallDate), "first");
    EXPECT_EQ(FieldText(table[2].CallDate), "third");
    EXPECT_EQ(table[8], CallHistoryRecord{});
    EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation());  // no header record: kept

    // A header record whose annotation has zero bytes: they become blanks.
    std::string header = FormatFileHeaderRecord(kSaveTime, SampleAnnotation());
    // Byte 14 is field1[1]: 12 time digits, the comma, then field1[0] at 13.
    header[14] = '\0';
    WriteFileBytes(m_dir / "header.csv", header + kColumnLine + "2,second,\r\n");
    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "header.csv", m_ui), 1);
    HeaderAnnotation expected = SampleAnnotation();
    expected.field1[1] = ' ';
    EXPECT_EQ(g_HeaderAnnotation, expected);
    table = Table();
    EXPECT_EQ(table[0], CallHistoryRecord{});
    EXPECT_EQ(FieldText(table[1].CallDate), "second");
}

TEST_F(CallHistoryCsvTest, LoadReadsAtMost1002Lines) {
    std::string withHeader = Header() + kColumnLine;
    std::string withoutHeader;
    for (int n = 1; n <= 1000; ++n) {
        withHeader += std::to_string(n) + ",line,\r\n";
        withoutHeader += std::to_string(n) + ",line,\r\n";
    }
    withHeader += "1,beyond,\r\n";
    withoutHeader += "1,line 1001,\r\n2,line 1002,\r\n3,line 1003,\r\n";
    WriteFileBytes(m_dir / "with.csv", withHeader);
    WriteFileBytes(m_dir / "without.csv", withoutHeader);

    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "with.csv", m_ui), 1);
    std::vector<CallHistoryRecord> table = Table();
    EXPECT_EQ(FieldText(table[0].CallDate), "line");
    EXPECT_EQ(table[999].ItemNo, 1000);

    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "without.csv", m_ui), 1);
    table = Table();
    EXPECT_EQ(FieldText(table[0].CallDate), "line 1001");
    EXPECT_EQ(FieldText(table[1].CallDate), "line 1002");
    EXPECT_EQ(FieldText(table[2].CallDate), "line");
}

// The first 4 + 4995 bytes make 4999, as much as a 5000-byte buffer holds beside its terminating
// zero, which puts "7,tail," exactly at the cut. Slot 7 must stay empty and item 6 must still be
// read.
TEST_F(CallHistoryCsvTest, OverlongLineIsOneLineNotTwo) {
    // A reader with a fixed 5000-byte buffer would take "7,tail," as a line of its own.
    std::string line = "5,d," + std::string(4995, 'x') + "7,tail,\r\n";
    WriteFileBytes(m_dir / "long.csv", line + "6,next,\r\n");
    ASSERT_EQ(LoadCallHistoryCsv(m_dir / "long.csv", m_ui), 1);
    std::vector<CallHistoryRecord> table = Table();
    EXPECT_EQ(FieldText(table[4].CallDate), "d");
    EXPECT_EQ(FieldText(table[5].CallDate), "next");
    EXPECT_EQ(table[6], CallHistoryRecord{});
}

// The table is emptied even though nothing can be loaded, and the cursor is changed back on this
// failing path as well.
TEST_F(CallHistoryCsvTest, MissingFileEmptiesTheTableAndSaysSo) {
    ParseCallHistoryLine("1,old,");
    EXPECT_EQ(LoadCallHistoryCsv(m_dir / "missing.csv", m_ui), 0);
    EXPECT_EQ(Table()[0], CallHistoryRecord{});
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, "\nファイルがありません。\n");
    EXPECT_EQ(m_ui.Messages()[0].caption, "エラー");
    EXPECT_EQ(m_ui.Messages()[0].style, MessageStyle::Error);
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false}));
}

TEST_F(CallHistoryCsvTest, FailedSaveReportsAndLeavesWhatWasThere) {
    ParseCallHistoryLine("1,a,");
    // The folder does not exist.
    EXPECT_EQ(SaveCallHistoryCsv(m_dir / "no-folder" / "h.csv", m_ui, m_clock, 42), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "no-folder"));
    // The chosen name is a folder: it cannot be replaced and keeps its content.
    std::filesystem::create_directory(m_dir / "taken.csv");
    WriteFileBytes(m_dir / "taken.csv" / "inside", "kept");
    EXPECT_EQ(SaveCallHistoryCsv(m_dir / "taken.csv", m_ui, m_clock, 42), 0);
    EXPECT_EQ(ReadFileBytes(m_dir / "taken.csv" / "inside"), "kept");
    // The count covers the top level of the folder, where taken.csv itself is the one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind

    ASSERT_EQ(m_ui.Messages().size(), 2u);
    for (const auto& message : m_ui.Messages()) {
        EXPECT_EQ(message.text, "\nファイルデータ保存エラー発生\n");
        EXPECT_EQ(message.caption, "エラー");
        EXPECT_EQ(message.owner, 42u);
    }
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false, true, false}));
}

// An empty file passes. Existing is not enough, though: a folder exists but cannot be read as a
// file, so it gets the second message rather than the not-found one.
TEST_F(CallHistoryCsvTest, ChosenFileChecks) {
    WriteFileBytes(m_dir / "ok.csv", "");
    std::filesystem::create_directory(m_dir / "folder.csv");
    EXPECT_EQ(CheckChosenFileForLoad(m_dir / "ok.csv", m_ui), 1);
    EXPECT_EQ(CheckChosenFileForLoad(m_dir / "missing.csv", m_ui), 0);
    EXPECT_EQ(CheckChosenFileForLoad(m_dir / "folder.csv", m_ui), 0);
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(m_ui.Messages()[0].text, " ファイルが見つかりません。再度ファイルを選択して下さい。");
    EXPECT_EQ(m_ui.Messages()[0].caption, "ファイルの確認");
    EXPECT_EQ(
        m_ui.Messages()[1].text,
        "ファイルが読み込めません。\n\n他のアプリケーションで使用していないか、確認して下さい。");
    EXPECT_EQ(m_ui.Messages()[1].caption, "オープンエラー");
}

}  // namespace
