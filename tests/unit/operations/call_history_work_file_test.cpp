/*
 * Loads call history work files from a temporary folder into the global table and checks which
 * slot each line reaches. The loader drops the first two lines, takes the annotation from the
 * first if that is a header record, and puts item n into slot n - 1. Table and g_HeaderAnnotation
 * outlive a test, so the fixture resets both before each one.
 */
#include <gtest/gtest.h>

#include "callhistory/call_history_table.h"
#include "operations/main_unit_operations.h"
#include "phonebook/header_record.h"
#include "support/temp_dir.h"

namespace {

// The item number comes first and the caller's extension fifth; the tests vary just these two,
// because Slot reads back the extension alone.
std::string Line(int item, const std::string& caller = "201") {
    return std::to_string(item) + ",20261214,0930,0931," + caller +
           ",NAME,1,101,1,,101,1,0932,0001,1,01";
}

std::string Slot(std::size_t index) {
    // Starts zeroed, so the text reads as empty unless the call fills it in.
    CallHistoryRecord record{};
    GetCallHistory(static_cast<std::uint16_t>(index), record);
    return std::string(record.CallerExtension.data());
}

class CallHistoryWorkFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ClearCallHistory();
        g_HeaderAnnotation = HeaderAnnotation::Blank();
    }
    TempDir m_dir;
};

TEST_F(CallHistoryWorkFileTest, HeaderColumnLineAndRecordsIntoTheirSlots) {
    HeaderAnnotation annotation = HeaderAnnotation::Blank();
    annotation.field1[0] = 'S';
    const std::string header = FormatFileHeaderRecord(LocalTime{2026, 12, 14, 9, 0, 0}, annotation);
    // Items 1 to 1000 have a slot; 1001 and 0 lie just outside and are skipped without failing the
    // load. Line ends may be LF or CR LF.
    WriteFileBytes(m_dir / "naityaklog.txt", header + "columns\r\n" + Line(1) + "\r\n" +
                                                 Line(3, "203") + "\n" + Line(1000, "299") +
                                                 "\r\n" + Line(1001) + "\r\n" + Line(0) + "\r\n" +
                                                 Line(3, "303") + "\r\n");
    ASSERT_EQ(LoadCallHistoryWorkFile((m_dir / "naityaklog.txt").string()), 0);
    EXPECT_EQ(Slot(0), "201");
    EXPECT_EQ(Slot(1), "");
    EXPECT_EQ(Slot(2), "303");  // the later line with the same item number wins
    EXPECT_EQ(Slot(999), "299");
    EXPECT_EQ(g_HeaderAnnotation, annotation);
}

TEST_F(CallHistoryWorkFileTest, EmptiesTheTableFirstAndBlanksAnAnnotationWithoutHeader) {
    CallHistoryRecord old{};
    old.CallerExtension[0] = '9';
    ASSERT_TRUE(PutCallHistory(500, old));
    g_HeaderAnnotation.field1[0] = 'X';
    // The first line is no header record: it and the next line are both dropped.
    WriteFileBytes(m_dir / "naityaklog.txt",
                   Line(7) + "\r\n" + Line(8) + "\r\n" + Line(2) + "\r\n");
    ASSERT_EQ(LoadCallHistoryWorkFile((m_dir / "naityaklog.txt").string()), 0);
    EXPECT_EQ(Slot(500), "");
    EXPECT_EQ(Slot(6), "");
    EXPECT_EQ(Slot(7), "");
    EXPECT_EQ(Slot(1), "201");
    EXPECT_EQ(g_HeaderAnnotation, HeaderAnnotation::Blank());
}

TEST_F(CallHistoryWorkFileTest, LongLineIsCutAndItsRestDropped) {
    // The rest of the long line looks like a record of its own; it must not be read as one.
    const std::string first4999 = Line(4) + std::string(4999 - Line(4).size(), 'x');
    // The loader keeps 4999 characters of a line. Item 4 survives the cut because its fields stand
    // before the padding, and item 5 shows that reading resumes at the next real line.
    WriteFileBytes(m_dir / "naityaklog.txt",
                   "h\r\nc\r\n" + first4999 + Line(9) + "\r\n" + Line(5) + "\r\n");
    ASSERT_EQ(LoadCallHistoryWorkFile((m_dir / "naityaklog.txt").string()), 0);
    EXPECT_EQ(Slot(3), "201");
    EXPECT_EQ(Slot(8), "");
    EXPECT_EQ(Slot(4), "201");
}

// The table is emptied only once the file is there, so a failed load keeps the old records and
// annotation.
TEST_F(CallHistoryWorkFileTest, MissingFileLeavesTableAndAnnotation) {
    CallHistoryRecord old{};
    old.CallerExtension[0] = '9';
    ASSERT_TRUE(PutCallHistory(0, old));
    g_HeaderAnnotation.field1[0] = 'X';
    EXPECT_EQ(LoadCallHistoryWorkFile((m_dir / "naityaklog.txt").string()),
              kCallHistoryFileMissing);
    EXPECT_EQ(Slot(0), "9");
    EXPECT_EQ(g_HeaderAnnotation.field1[0], 'X');
}

}  // namespace
