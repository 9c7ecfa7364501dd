/*
 * Builds data-set.txt in a temporary folder and compares it byte for byte. BuildDataSetFile writes
 * a fresh stamped header, then appends the bodies of the dset files found under ten fixed names,
 * each without its own 192-byte header. It returns 1 on success, also when there is nothing to
 * merge, and 0 when the file cannot be written.
 */
#include "operations/data_set_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

const LocalTime kTime{2026, 3, 7, 8, 5, 59};

// A dset file: its own 192-byte header, then the body.
std::string DsetFile(const std::string& body) { return std::string(192, 'H') + body; }

// The stamp ends at the minutes, so the 59 seconds are dropped, not rounded. The first five commas
// stand 25 apart, after the 12-digit stamp and four 24-character fields; the 72 blanks from 113
// then end at the comma at 185.
TEST(DataSetFile, HeaderIsTheStampedBlankRecordWithLineFeedAndZero) {
    const std::string header = FormatDataSetHeader(kTime);
    ASSERT_EQ(header.size(), 192u);
    EXPECT_EQ(header.substr(0, 13), "202603070805,");
    for (std::size_t comma : {12u, 37u, 62u, 87u, 112u, 185u})
        EXPECT_EQ(header[comma], ',') << comma;
    EXPECT_EQ(header.substr(113, 72), std::string(72, ' '));
    EXPECT_EQ(header.substr(186, 4), "    ");
    EXPECT_EQ(header[190], '\n');
    EXPECT_EQ(header[191], '\0');
}

TEST(DataSetFile, WithoutDsetFilesOnlyTheHeader) {
    TempDir dir;
    WriteFileBytes(dir / "data-set.txt", "old content that must go");
    ASSERT_EQ(BuildDataSetFile(dir.Path().string(), kTime), 1);
    EXPECT_EQ(ReadFileBytes(dir / "data-set.txt"), FormatDataSetHeader(kTime));
}

TEST(DataSetFile, MergesDsetFilesInOrderWithoutLeadingWhiteSpace) {
    TempDir dir;
    // Written out of order: the merge follows 000, 100 ... 800, 9000.
    WriteFileBytes(dir / "dset-9000.txt", DsetFile("\r\n\t nine\r\n"));
    WriteFileBytes(dir / "dset-000.txt", DsetFile("  zero 1\r\n"));
    WriteFileBytes(dir / "dset-300.txt", DsetFile("three ①\r\n"));
    // Shorter than its header: contributes nothing.
    WriteFileBytes(dir / "dset-500.txt", std::string(100, 'x'));
    // White space only, and text after a zero byte: nothing of either.
    WriteFileBytes(dir / "dset-600.txt", DsetFile(" \r\n\t"));
    // The explicit length of 12 keeps the zero byte and the text behind it, which a plain literal
    // would lose.
    WriteFileBytes(dir / "dset-700.txt", DsetFile(std::string("seven\0hidden", 12)));
    // Not one of the ten names.
    WriteFileBytes(dir / "dset-050.txt", DsetFile("never"));
    ASSERT_EQ(BuildDataSetFile(dir.Path().string(), kTime), 1);
    // Nothing is put between two bodies: 700 has no line end, so the text of 9000 follows it
    // directly.
    EXPECT_EQ(ReadFileBytes(dir / "data-set.txt"),
              FormatDataSetHeader(kTime) + "zero 1\r\nthree ①\r\nsevennine\r\n");
}

TEST(DataSetFile, EachChunkOf192BytesLosesItsOwnLeadingWhiteSpace) {
    TempDir dir;
    const std::string first = "A" + std::string(190, '.') + "\n";  // 192 bytes
    // These blanks go only because they open the second 192-byte chunk; inside a chunk they would
    // stay.
    const std::string second = "   B\r\n";
    WriteFileBytes(dir / "dset-100.txt", DsetFile(first + second));
    ASSERT_EQ(BuildDataSetFile(dir.Path().string(), kTime), 1);
    EXPECT_EQ(ReadFileBytes(dir / "data-set.txt"), FormatDataSetHeader(kTime) + first + "B\r\n");
}

TEST(DataSetFile, FolderThatCannotTakeTheFileReportsZero) {
    TempDir dir;
    EXPECT_EQ(BuildDataSetFile((dir / "missing").string(), kTime), 0);
}

}  // namespace
