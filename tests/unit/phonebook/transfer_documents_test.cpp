/*
 * Pins, byte for byte, the conversions between XML documents and the comma-separated work files.
 * One group of tests turns an element's text into a column line and CR LF data lines; the other
 * turns a work file into speed-dial blocks or one extension document. The last tests run the
 * builders on real files and compare the output with the in-memory results. Texts are CP932, and
 * the expected separators differ between document kinds, so they are spelled out each time.
 */
#include "phonebook/transfer_documents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "phonebook/header_record.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"

namespace {

const std::string kName = "\x87\x40\x87\x8A\x81\x60\xB1";  // ①㈱～ｱ in CP932
// The titles are written as UTF-8 in this source and converted, because the output they are
// compared with is CP932.
const std::string kSpeedDialColumns =
    Utf8ToCp932Lossy("短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G");
const std::string kExtensionColumns = Utf8ToCp932Lossy("収容位置,内線番号,内線名称,ヨミガナ");
const std::string kCallHistoryColumns = Utf8ToCp932Lossy(
    "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称/内線番号,"
    "応答種別,折り返し発信者名称/内線番号,応答者名称/内線番号,応答者種別,終話時刻,通話時間,"
    "電話機グループ番号,理由コード");

// EXPECT is used because gtest's ASSERT macros need a function returning void; after a failed load
// the test goes on with the document as it stands.
CXmlDocument LoadFixture(const char* name) {
    CXmlDocument doc;
    EXPECT_EQ(doc.Load(std::filesystem::path(VORNEX_FIXTURES_DIR) / name), 1) << name;
    return doc;
}

// Each call overwrites doc.xml in the folder, so a second document in the same test replaces the
// first one on disk.
CXmlDocument LoadText(const TempDir& dir, const std::string& bytes) {
    WriteFileBytes(dir / "doc.xml", bytes);
    CXmlDocument doc;
    EXPECT_EQ(doc.Load(dir / "doc.xml"), 1) << doc.LastErrorText();
    return doc;
}

// A work file as the record file writer makes it: header record (which starts with a digit),
// column line, then the given data lines with CR LF.
std::string WorkFile(const std::string& columns, const std::vector<std::string>& lines) {
    // A fixed time in the header record keeps the bytes the same on every run.
    std::string bytes =
        FormatFileHeaderRecord(LocalTime{2026, 12, 14, 9, 30, 0}, HeaderAnnotation::Blank());
    bytes += columns + "\r\n";
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Number 7 gives "0007,1007,,,1,01,0". There is no closing comma, so the one the block builder
// adds shows up in the expected text.
std::string SpeedDialLine(int number) {
    char line[64];
    std::snprintf(line, sizeof line, "%04d,%d,,,1,01,0", number, 1000 + number);
    return line;
}

TEST(ConvertReceivedDocuments, SpeedDialLinesLoseTheCommaBeforeLfLfAndTheLastKeepsIt) {
    // Starting from "HEADER" shows that the conversion appends to the string and keeps what is
    // there. The final argument is 0 for received documents and 1 for local ones.
    std::string file = "HEADER";
    ConvertSpeedDialElement(LoadFixture("received_systan.xml"), file, 0);
    EXPECT_EQ(file, "HEADER" + kSpeedDialColumns + "\r\n" + "0000,0312345678," + kName +
                        ",\xB1\xB2,1,01,0\r\n"
                        "0001,*9#P-M,\x93\x8C\x8B\x9E,,2,15,6\r\n"
                        "0002,,,,0,01,0,\r\n");
}

TEST(ConvertReceivedDocuments, ExtensionAndCallHistoryBodies) {
    std::string naisen;
    ConvertExtensionElement(LoadFixture("received_naisen.xml"), naisen, 0);
    // The four columns of "102,2#,," are all present with the last two empty, so no extra comma
    // stays on the last line here, unlike in the speed-dial body.
    EXPECT_EQ(naisen, kExtensionColumns + "\r\n" +
                          "101,101,\x87\x8A\x8E\xF3\x95\x74,\xB3\xB9\xC2\xB9\r\n" + "102,2#,,\r\n");

    std::string log;
    ConvertCallHistoryElement(LoadFixture("received_naityaklog.xml"), log, 0);
    // The first line has exactly 16 fields, one per column. The last has its 16th field, 02,
    // followed by the comma that closed the line in the document.
    EXPECT_EQ(log, kCallHistoryColumns + "\r\n" +
                       "1,2026/12/01,09:15:00,09:15:20,201,\x87\x40\x89\x63\x8B\xC6,2,301,1,,302,"
                       "2,09:20:00,00:04:40,3,01\r\n" +
                       "2,2026/12/01,10:00:00,10:00:30,202,,2,301,0,,,,,,,02,\r\n");
}

TEST(ConvertLocalDocuments, LfLinesBecomeCrLfAndKeepTheirCommas) {
    TempDir dir;
    // The .dat3 layout: lines closed by comma and a bare CR, the last by a bare CR only.
    CXmlDocument dat3 = LoadText(
        dir, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<systan>\r\n0000,1," +
                 kName + ",,1,01,0,\r0001,2,,,1,01,0,\r0002,3,,,1,01,0\r</systan>\r\n</root>");
    // With mode 1 a line's own ending decides: 0000 and 0001 keep their closing comma and 0002,
    // which had none, gets none. The line breaks around the element's text must not turn into an
    // empty data line after the column line.
    std::string file;
    ConvertSpeedDialElement(dat3, file, 1);
    EXPECT_EQ(file, kSpeedDialColumns + "\r\n0000,1," + kName +
                        ",,1,01,0,\r\n0001,2,,,1,01,0,\r\n0002,3,,,1,01,0\r\n");

    // These lines end in a bare LF where the document above uses a bare CR; both must come out as
    // CR LF.
    CXmlDocument dat4 = LoadText(dir,
                                 "<root>\r\n<naisen>\r\n101,101,a,,\n102,102,,b,\n</naisen>"
                                 "\r\n</root>");
    // Needed because the conversions append: without it the speed-dial text would stand before the
    // extension lines.
    file.clear();
    ConvertExtensionElement(dat4, file, 1);
    EXPECT_EQ(file, kExtensionColumns + "\r\n101,101,a,,\r\n102,102,,b,\r\n");
}

TEST(ConvertReceivedDocuments, MissingElementGivesTheColumnLineAndNoData) {
    TempDir dir;
    CXmlDocument doc = LoadText(dir, "<root><other>0000,1,</other></root>");
    // Both modes must agree when the element is absent. The speed-dial and call-history texts then
    // carry one more empty CR LF line after the column line; the extension text does not.
    for (int mode : {0, 1}) {
        std::string speed, extension, history;
        ConvertSpeedDialElement(doc, speed, mode);
        ConvertExtensionElement(doc, extension, mode);
        ConvertCallHistoryElement(doc, history, mode);
        EXPECT_EQ(speed, kSpeedDialColumns + "\r\n\r\n");
        EXPECT_EQ(extension, kExtensionColumns + "\r\n");
        EXPECT_EQ(history, kCallHistoryColumns + "\r\n\r\n");
    }
}

TEST(SpeedDialBlocks, FullTableGivesTwentyBlocksOf500Lines) {
    std::vector<std::string> lines;
    for (int n = 0; n < 10000; ++n) lines.push_back(SpeedDialLine(n));
    // One line carries CP932 bytes outside ASCII, which must reach the block unchanged.
    lines[0] = "0000,1," + kName + ",,1,01,0";
    std::vector<std::string> blocks =
        BuildSpeedDialBlockDocuments(WorkFile(kSpeedDialColumns, lines));
    ASSERT_EQ(blocks.size(), 20u);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        SCOPED_TRACE(b);
        std::string expected = "<root>\n\n<systan>\n\n";
        // Block b holds lines b * 500 to b * 500 + 499, so block 19 covers 9500-9999. Each line
        // gains a comma and two LFs.
        for (std::size_t n = b * 500; n < b * 500 + 500; ++n) expected += lines[n] + ",\n\n";
        expected += "</systan>\n\n</root>\n";
        EXPECT_EQ(blocks[b], expected);
    }
}

TEST(SpeedDialBlocks, LastBlockHoldsTheLastLineAndOnlyDigitLinesCount) {
    std::vector<std::string> lines;
    for (int n = 0; n < 1001; ++n) lines.push_back(SpeedDialLine(n));
    // All three inserts go to index 3, so the file reads 0002, "end", " 0003,blank first", an
    // empty line, 0003. None of the three starts with a digit, so none may use up a place in a
    // block.
    lines.insert(lines.begin() + 3, "");
    lines.insert(lines.begin() + 3, " 0003,blank first");
    lines.insert(lines.begin() + 3, "end");
    std::vector<std::string> blocks =
        BuildSpeedDialBlockDocuments(WorkFile(kSpeedDialColumns, lines));
    ASSERT_EQ(blocks.size(), 3u);
    // The header record starts with a digit as well, so beginning with 0000 also shows that it was
    // not taken for data.
    EXPECT_TRUE(blocks[0].starts_with("<root>\n\n<systan>\n\n0000,1000,,,1,01,0,\n\n0001,"));
    EXPECT_EQ(blocks[0].find("end"), std::string::npos);
    EXPECT_EQ(blocks[0].find("blank"), std::string::npos);
    EXPECT_EQ(blocks[0].find("\n\n\n"), std::string::npos);
    EXPECT_TRUE(blocks[0].ends_with("0499,1499,,,1,01,0,\n\n</systan>\n\n</root>\n"));
    EXPECT_TRUE(blocks[1].starts_with("<root>\n\n<systan>\n\n0500,"));
    EXPECT_EQ(blocks[2], "<root>\n\n<systan>\n\n1000,2000,,,1,01,0,\n\n</systan>\n\n</root>\n");

    // Exactly 500 lines: one block, no empty one after it. No lines: one empty block.
    lines.resize(500 + 3);
    // The resize keeps the three inserted lines plus 0000-0499, hence 500 + 3.
    EXPECT_EQ(BuildSpeedDialBlockDocuments(WorkFile(kSpeedDialColumns, lines)).size(), 1u);
    EXPECT_EQ(BuildSpeedDialBlockDocuments(WorkFile(kSpeedDialColumns, {})),
              std::vector<std::string>{"<root>\n\n<systan>\n\n</systan>\n\n</root>\n"});
}

TEST(ExtensionDocument, ExactBytes) {
    std::string work =
        WorkFile(kExtensionColumns, {"101,101,\x87\x8A\x8E\xF3,\xB3\xB9", "102,2#,,", "601,,,"});
    // Extension lines gain a comma and a single LF, and nothing follows the closing root tag,
    // whereas speed-dial blocks use two LFs and end in one. A line of empty fields gains its comma
    // too: "601,,," becomes "601,,,,".
    EXPECT_EQ(BuildExtensionDocumentBytes(work),
              "<root>\n\n<naisen>\n\n101,101,\x87\x8A\x8E\xF3,\xB3\xB9,\n102,2#,,,\n601,,,,\n"
              "</naisen>\n\n</root>");
}

TEST(TransferFiles, BuildersWriteBesideTheFirstFileAndReportFailures) {
    TempDir dir;
    std::vector<std::string> lines;
    for (int n = 0; n < 10000; ++n) lines.push_back(SpeedDialLine(n));
    std::string work = WorkFile(kSpeedDialColumns, lines);
    WriteFileBytes(dir / "sys-tan.txt", work);
    // The second path names the first block's file; the other blocks are expected in the same
    // folder, named by their first number.
    ASSERT_EQ(BuildSpeedDialBlocks(dir / "sys-tan.txt", dir / "sys-tan0000.txt"), 1);
    std::vector<std::string> blocks = BuildSpeedDialBlockDocuments(work);
    for (int b = 0; b < 20; ++b) {
        EXPECT_EQ(ReadFileBytes(dir / SpeedDialBlockFileName(b * 500)), blocks[b]) << b;
    }
    EXPECT_EQ(SpeedDialBlockFileName(9500), "sys-tan9500.txt");

    WriteFileBytes(dir / "naisen.txt", WorkFile(kExtensionColumns, {"101,101,,"}));
    ASSERT_EQ(BuildExtensionDocument(dir / "naisen.txt", dir / "upload-naisen.txt"), 1);
    EXPECT_EQ(ReadFileBytes(dir / "upload-naisen.txt"),
              "<root>\n\n<naisen>\n\n101,101,,,\n</naisen>\n\n</root>");

    // Both builders return 0 for a missing source as well as for a missing target folder, and a
    // missing source must not leave a target file behind.
    EXPECT_EQ(BuildSpeedDialBlocks(dir / "missing.txt", dir / "x0000.txt"), 0);
    EXPECT_EQ(BuildExtensionDocument(dir / "missing.txt", dir / "x.txt"), 0);
    EXPECT_EQ(BuildSpeedDialBlocks(dir / "sys-tan.txt", dir / "no-folder" / "sys-tan0000.txt"), 0);
    EXPECT_EQ(BuildExtensionDocument(dir / "naisen.txt", dir / "no-folder" / "naisen.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "x0000.txt"));
}

}  // namespace
