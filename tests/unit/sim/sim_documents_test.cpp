/*
 * Checks the text and XML helpers of the simulator. Downloads are tested as a round trip: a work
 * file becomes an XML document, goes through a file on disk into the XML reader, and the element
 * converters of the phone book code turn it back into lines that must equal the first ones. The
 * other tests feed short hand-made texts to the file list parser, the work file table and the
 * small line helpers, and cover the inputs these must refuse.
 */
#include "sim/sim_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml_document.h"
#include "phonebook/header_record.h"
#include "phonebook/transfer_documents.h"
#include "sim/sample_data.h"
#include "support/temp_dir.h"

namespace {

const LocalTime kTime{2026, 12, 14, 9, 30, 0};

// Takes off one closing comma so that lines written with and without it compare equal. Both sides
// of a comparison must pass through here, because a line whose last field is empty loses its last
// separator too. The lines are copied, so the result does not depend on the life of the file text.
std::vector<std::string> DataLines(std::string_view file) {
    std::vector<std::string> lines;
    for (std::string_view line : RecordFileDataLines(file)) {
        if (line.ends_with(',')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

using Converter = void (*)(const CXmlDocument&, std::string&, int);

TEST(SimDocuments, DownloadsConvertBackIntoTheSameWorkFileLines) {
    // Each converter appends to a string that already holds a header record, and the same header
    // serves all cases. DataLines leaves the header out, so its time plays no part in the
    // comparison.
    const std::string header = FormatFileHeaderRecord(kTime, HeaderAnnotation::Blank());
    struct Case {
        std::string name;
        std::string work;
        Converter convert;
    };
    // One hand-made speed-dial file shows that markup characters travel as text.
    std::string markup = header + "c\r\n0000,0311112222,A&B <C>,\xB1,1,01,0\r\n0001,,,,0,01,0\r\n";
    // The file name selects the document format, which is why "sys-tan.txt" can appear twice with
    // different contents.
    const std::vector<Case> cases = {
        {"sys-tan.txt", BuildSampleSpeedDialFile(kTime), ConvertSpeedDialElement},
        {"sys-tan.txt", markup, ConvertSpeedDialElement},
        {"naisen.txt", BuildSampleExtensionFile(kTime), ConvertExtensionElement},
        {"naityaklog.txt", BuildSampleCallHistoryFile(kTime), ConvertCallHistoryElement},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::optional<std::string> document = BuildDownloadDocument(c.name, c.work);
        ASSERT_TRUE(document) << c.name;
        EXPECT_TRUE(document->starts_with("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"));
        // The XML reader loads from a path, so the document takes the way over the disk. Each case
        // overwrites the file of the one before.
        WriteFileBytes(dir / "received.xml", *document);
        CXmlDocument xml;
        ASSERT_EQ(xml.Load(dir / "received.xml"), 1) << c.name << " " << xml.LastErrorText();
        std::string converted = header;
        c.convert(xml, converted, 0);
        std::vector<std::string> expected = DataLines(c.work);
        // Without this check two empty lists would compare equal and a converter that yields
        // nothing would pass.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(DataLines(converted), expected) << c.name;
    }
    // An unknown name gives no document, and neither does a known name behind a path: the name has
    // to match as a whole.
    EXPECT_FALSE(BuildDownloadDocument("data-set.txt", markup));
    EXPECT_FALSE(BuildDownloadDocument("../sys-tan.txt", markup));
}

TEST(SimDocuments, ConnectionDocumentCarriesTheDeviceData) {
    TempDir dir;
    // The device type contains markup characters. It comes back as "QX<S>" only if the builder
    // escapes it and the reader undoes that.
    WriteFileBytes(dir / "connection.xml", BuildConnectionDocument("5.00", "QX<S>", "1234"));
    CXmlDocument xml;
    ASSERT_EQ(xml.Load(dir / "connection.xml"), 1);
    EXPECT_EQ(xml.FirstElementText("fw_ver"), "5.00");
    EXPECT_EQ(xml.FirstElementText("dev_type"), "QX<S>");
    EXPECT_EQ(xml.FirstElementText("password"), "1234");
    // Read line by line (no Content-Length), the body ends with a line that starts "</root>".
    std::string document = BuildConnectionDocument("5.00", "QX/S", "1234");
    EXPECT_TRUE(document.ends_with("\r\n</root>\r\n"));
}

TEST(SimDocuments, FileListGivesTheTransferTypeAndEntriesInOrder) {
    std::optional<FileListDocument> list = ParseFileListDocument(
        "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n<SYS-TAN0000>10.0.0.5/sys-tan0000.txt"
        "</SYS-TAN0000>\r\n<NAISEN>10.0.0.5/naisen.txt</NAISEN>\r\n<NAISEN>10.0.0.5/naisen.txt"
        "</NAISEN>\r\n</root>\r\n");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->transferType, "UPLOAD");
    // Four elements give three entries, since UD-TYPE goes into transferType instead. The repeated
    // NAISEN stays in the list twice, in the order of the document.
    ASSERT_EQ(list->entries.size(), 3u);
    EXPECT_EQ(list->entries[0].tag, "SYS-TAN0000");
    EXPECT_EQ(list->entries[0].address, "10.0.0.5");
    EXPECT_EQ(list->entries[0].fileName, "sys-tan0000.txt");
    EXPECT_EQ(list->entries[2].fileName, "naisen.txt");

    // Refused are a list without a transfer type, a transfer type without the root element, and an
    // empty text.
    EXPECT_FALSE(ParseFileListDocument("<root>\r\n<NAISEN>h/naisen.txt</NAISEN>\r\n</root>"));
    EXPECT_FALSE(ParseFileListDocument("<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n"));
    EXPECT_FALSE(ParseFileListDocument(""));
}

TEST(SimDocuments, WorkFileTableReplacesLinesByNumberAndKeepsTheAnnotation) {
    HeaderAnnotation annotation = HeaderAnnotation::Blank();
    // A mark that differs from the blank annotation; with a blank one, keeping it and replacing it
    // would look the same.
    annotation.field1[0] = 'K';
    std::string work = FormatFileHeaderRecord(LocalTime{2025, 1, 2, 3, 4, 0}, annotation) +
                       "column\r\n0000,a\r\n0002,c\r\n";
    CWorkFileTable table(work);
    // Counts the numbered lines; the header record and the column line are not among them.
    EXPECT_EQ(table.Size(), 2u);
    EXPECT_TRUE(table.Put("0001,b"));
    // Number 2 is already held, so this replaces its line, while 0001 above was a new one. A line
    // without a leading number, such as ",x", has no key and is refused.
    EXPECT_TRUE(table.Put("0002,C"));
    EXPECT_FALSE(table.Put(",x"));
    EXPECT_EQ(table.Get(2), "0002,C");
    EXPECT_FALSE(table.Get(3));

    std::string built = table.Build(kTime);
    // Build stamps the time it is given, so the 2025 date of the old header is gone while the
    // annotation stays.
    EXPECT_EQ(built.substr(0, 12), "202612140930");
    EXPECT_EQ(ParseHeaderAnnotation(built.substr(0, kFileHeaderSize)), annotation);
    // The lines come out in the order of their numbers: 0001 was put in last but stands between
    // 0000 and 0002.
    EXPECT_EQ(built.substr(kFileHeaderSize), "column\r\n0000,a\r\n0001,b\r\n0002,C\r\n");

    // A work file without header record gets a blank one.
    CWorkFileTable bare("column\r\n101,201,x,y\r\n");
    std::string rebuilt = bare.Build(kTime);
    EXPECT_EQ(ParseHeaderAnnotation(rebuilt.substr(0, kFileHeaderSize)), HeaderAnnotation::Blank());
    EXPECT_EQ(rebuilt.substr(kFileHeaderSize), "column\r\n101,201,x,y\r\n");
}

TEST(SimDocuments, UploadedLinesLoseTheirLineEndsAndOneTrailingComma) {
    EXPECT_EQ(UploadedLines("0000,1,a,b,1,01,0,\n\n0001,,,,0,01,0,"),
              (std::vector<std::string>{"0000,1,a,b,1,01,0", "0001,,,,0,01,0"}));
    // Just one comma goes, so "102,,,," keeps three of its four and still has its four fields. LF
    // and CRLF both end a line.
    EXPECT_EQ(UploadedLines("101,201,x,y,\n102,,,,\r\n"),
              (std::vector<std::string>{"101,201,x,y", "102,,,"}));
    EXPECT_TRUE(UploadedLines("").empty());
    // A line that holds nothing but a comma is empty once that comma is gone, and empty lines are
    // dropped.
    EXPECT_TRUE(UploadedLines("\n\n,\n").empty());
}

// A block name is "sys-tan", exactly four digits and ".txt", in lower case, and the number must be
// a multiple of 500, so 0250 is refused. Callers have to compare with -1, because 0 is the start
// of the first block.
TEST(SimDocuments, SpeedDialBlockNames) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"sys-tan0000.txt", 0},  {"sys-tan0500.txt", 500}, {"sys-tan9500.txt", 9500},
        {"sys-tan0250.txt", -1}, {"sys-tan.txt", -1},      {"sys-tan00000.txt", -1},
        {"sys-tan0a00.txt", -1}, {"naisen.txt", -1},       {"SYS-TAN0000.TXT", -1},
    };
    for (const auto& [name, start] : cases) EXPECT_EQ(SpeedDialBlockStart(name), start) << name;
}

TEST(SimDocuments, WithOtherNameReplacesTheThirdField) {
    EXPECT_EQ(WithOtherName("0500,031,Name,YOMI,1,01,0"), "0500,031,STORED-OTHER,YOMI,1,01,0");
    // The third field may also be the last one, with no comma after it. A line with only two
    // fields has nothing to replace and stays as it is.
    EXPECT_EQ(WithOtherName("101,101,Desk"), "101,101,STORED-OTHER");
    EXPECT_EQ(WithOtherName("101,101"), "101,101");
}

TEST(SimDocuments, KeepFieldsDropsWhatFollowsTheLastField) {
    EXPECT_EQ(KeepFields("9999,,,,0,01,0,", 7), "9999,,,,0,01,0");
    // Counts fields, not commas: after the seventh field everything goes, however many empty
    // fields follow.
    EXPECT_EQ(KeepFields("9999,,,,0,01,0,,,", 7), "9999,,,,0,01,0");
    EXPECT_EQ(KeepFields("0001,1,a,b,1,01,0", 7), "0001,1,a,b,1,01,0");
    EXPECT_EQ(KeepFields("101,201,x", 4), "101,201,x");  // fewer fields stay as they are
    EXPECT_EQ(KeepFields("101,201,x,y,z", 4), "101,201,x,y");
}

TEST(SimDocuments, LeadingNumbers) {
    EXPECT_EQ(LeadingNumber("0123,x"), 123);
    // At most four digits are read, so "12345" gives 1234 and the rest is ignored. Without a digit
    // at the start the result is -1, since 0 is a valid number.
    EXPECT_EQ(LeadingNumber("12345"), 1234);
    EXPECT_EQ(LeadingNumber("601,,,"), 601);
    EXPECT_EQ(LeadingNumber(",1"), -1);
    EXPECT_EQ(LeadingNumber(""), -1);
}

}  // namespace
