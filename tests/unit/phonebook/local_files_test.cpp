/*
 * Checks that speed-dial and extension tables survive being saved to a local file and loaded
 * again, both as an XML document in CP932 and as CSV, and that a failed save or load leaves the
 * old state alone. The file name's extension picks the format and the kind argument picks the
 * table. Tests fill the global phone book, save through the fixture, usually put the start-up book
 * back, load, and compare the whole committed bank byte for byte. A recording UI port collects
 * messages and cursor changes, and a fixed clock makes the written date predictable. Return value
 * 1 means success and 0 means failure, which comes with a single message.
 */
#include "phonebook/local_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "phone_book_fixture.h"
#include "phonebook/column_lines.h"
#include "phonebook/extension_directory.h"
#include "phonebook/speed_dial.h"
#include "platform/temp_file.h"
#include "platform/text_encoding.h"
#include "platform/xml_document.h"
#include "support/fake_clock.h"
#include "support/file_size_limit.h"
#include "support/read_only_folder.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"

namespace {

// ① ㈱ ～ and the half-width katakana ｱ as CP932.
const std::string kCircledOne = "\x87\x40";
// The second bytes of some of these characters lie in the ASCII range, such as 0x40 and 0x60 here,
// so code that looks at single bytes must not take them for characters of their own.
const std::string kCompany = "\x87\x8A";
const std::string kWaveDash = "\x81\x60";
const std::string kKatakanaA = "\xB1";
// Six bytes for three characters. The parts are defined above it in the same file, so they are
// already initialized when this is built.
const std::string kSpecialName = kCircledOne + kCompany + kWaveDash;

// The message texts are compared in full, so the leading and trailing newlines are part of what
// the user interface must receive.
const std::string kErrorCaption = "エラー";
const std::string kReadError = "\nファイルデータ取得エラー発生\n";
const std::string kSaveError = "\nファイルデータ保存エラー発生\n";
const std::string kNoFile = "\nファイルがありません。\n";
const std::string kNoSpace = "\n空き容量が不足しています。\n";

// Starts from a blank annotation and copies text over the front of some fields without a
// terminating zero, so the rest of each field keeps its blank value. Each length must match its
// literal: "MAIN-UNIT-7" is 11 bytes.
HeaderAnnotation SampleAnnotation() {
    HeaderAnnotation a = HeaderAnnotation::Blank();
    std::memcpy(a.field1.data(), "MAIN-UNIT-7", 11);
    std::memcpy(a.field3.data(), kCompany.data(), 2);
    std::memcpy(a.field4.data(), "V5", 2);
    // A single mark deep inside the field, behind blank content, shows whether a save or load cuts
    // the field short.
    a.field6[71] = 'Z';
    return a;
}

// Every speed-dial number in use: varied phone numbers, names with ①㈱～ (and "&" when asked
// for), half-width readings, every kind of usage, all groups and trunk groups.
void FillFullSpeedDialTable(bool ampersand = false) {
    // Number 605 gets phone "031000605" (605 % 7 is 3), name "Name0605", usage "1", group "06" and
    // trunk group 3. Number 21 gets "*9#P-M1000021", the special name followed by "0021", usage
    // "101", group "07" and trunk group 0.
    for (int n = 0; n < kSpeedDialCount; ++n) {
        char phone[32];
        std::snprintf(phone, sizeof phone, "%s%d", n % 7 == 0 ? "*9#P-M" : "03", 1000000 + n);
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        std::string name = (n % 3 == 0 ? kSpecialName : std::string("Name")) + number;
        // Ten numbers match: 5, 1005 and so on up to 9005. They replace the name chosen above and
        // are enough to make the saved document invalid XML.
        if (ampersand && n % 1000 == 5) name = "A&B" + std::string(number);
        // The first 600 numbers fill usages 101 to 120 with thirty entries each, so 599 gives 101
        // + 19 = 120. From 600 on, odd numbers get "1" and even ones "2".
        std::string usage = n < 600 ? std::to_string(101 + n / 30) : (n % 2 ? "1" : "2");
        char group[4];
        std::snprintf(group, sizeof group, "%02d", 1 + n % 15);
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // void return type. The caller carries on with a partly filled table, though the test is
        // marked as failed.
        ASSERT_TRUE(PutSpeedDial(n, MakeRecord(phone, name, kKatakanaA + "YOMI", usage, group,
                                               static_cast<unsigned char>(n % 7))));
    }
}

// Numbers and names follow the order of ExtensionPositions(), not the position itself: the first
// gets "2000" and "Desk0", the second "2001" and the special name with "X". With the ampersand
// asked for, the fourth is called "R&D".
void FillExtensionDirectory(bool ampersand = false) {
    int i = 0;
    for (int position : ExtensionPositions()) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", 2000 + i);
        std::string name = i % 2 ? kSpecialName + "X" : "Desk" + std::to_string(i);
        if (ampersand && i == 3) name = "R&D";
        ExchangeRecord record = MakeRecord(number, name, kKatakanaA + "NAI");
        ASSERT_TRUE(PutExtension(position, record));
        ++i;
    }
}

class LocalFilesTest : public PhoneBookTest {
  protected:
    // The default of 1 << 30 bytes is far above the limits tested in FreeSpaceLimitsPerKind, so a
    // save through this helper does not fail for lack of space unless a test passes a smaller
    // figure.
    int Save(const std::string& name, int kind, std::uint64_t freeBytes = 1 << 30) {
        return SaveLocalFile(m_dir / name, kind, m_ui, m_clock,
                             [freeBytes](const std::filesystem::path&) { return freeBytes; });
    }
    int Load(const std::string& name, int kind) { return LoadLocalFile(m_dir / name, kind, m_ui); }

    // Back to the start-up phone book, as a fresh run of the tool has it.
    void ResetModel() { PhoneBookTest::SetUp(); }

    // Holds only when the whole test has produced one message, because m_ui is not cleared between
    // calls. The size check comes first and returns on failure, so messages[0] is not read from an
    // empty list.
    void ExpectOneMessage(const std::string& text) {
        auto messages = m_ui.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, text);
        EXPECT_EQ(messages[0].caption, kErrorCaption);
        EXPECT_EQ(messages[0].style, MessageStyle::Warning);
    }

    TempDir m_dir;
    // Shared by Save and Load, so their cursor changes add up in the order of the calls. Tests
    // that loop over cases use a fresh port for each case instead.
    CRecordingUiPort m_ui;
    // The date appears in saved documents as 20261214, and ExpectedDocumentHead repeats the same
    // time. Change both together.
    FakeClock m_clock{LocalTime{2026, 12, 14, 9, 5, 30}};
};

// One case: the file name, whose extension decides between document and CSV, and the table to
// write and read.
struct RoundTrip {
    const char* file;
    int kind;
};

class LocalFileRoundTrip : public LocalFilesTest,
                           public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LocalFileRoundTrip, GivesTheSameCommittedEntriesAndAnnotation) {
    const RoundTrip& param = GetParam();
    if (param.kind == kLocalFileSpeedDial) {
        FillFullSpeedDialTable();
    } else {
        FillExtensionDirectory();
    }
    // Set before saving, because the annotation travels in the file together with the table.
    g_HeaderAnnotation = SampleAnnotation();
    const PhoneBookBank saved = CommittedBank;
    ASSERT_EQ(Save(param.file, param.kind), 1);

    ResetModel();
    // Guards against an empty success: if the reset left the bank as it was saved, the comparison
    // after the load would pass even when the load stored nothing.
    ASSERT_NE(std::memcmp(&saved, &CommittedBank, sizeof saved), 0);
    ASSERT_EQ(Load(param.file, param.kind), 1);

    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation());
    EXPECT_EQ(std::memcmp(&saved, &CommittedBank, sizeof saved), 0);
    // The first pair comes from the save and the second from the load: each turns the busy cursor
    // on and then off again.
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false, true, false}));
    // Only the chosen file is left: no temporary or intermediate file.
    EXPECT_EQ(DirectoryNames(m_dir.Path()), std::vector<std::string>{param.file});
}

// The upper-case name makes sure that the CSV format is chosen regardless of case, for saving as
// well as loading.
INSTANTIATE_TEST_SUITE_P(Formats, LocalFileRoundTrip,
                         ::testing::Values(RoundTrip{"book.dat3", kLocalFileSpeedDial},
                                           RoundTrip{"book.csv", kLocalFileSpeedDial},
                                           RoundTrip{"BOOK.CSV", kLocalFileSpeedDial},
                                           RoundTrip{"ext.dat4", kLocalFileExtension},
                                           RoundTrip{"ext.csv", kLocalFileExtension}));

// Looks at the raw file bytes first and at the loaded names afterwards. A conversion that altered
// a character on saving and undid it on loading would pass the second check but not the first.
TEST_F(LocalFilesTest, SpecialCharactersSurviveDocumentAndCsvByteForByte) {
    ASSERT_TRUE(PutSpeedDial(42, MakeRecord("0312", kSpecialName + kCompany, "", "1", "01", 0)));
    ASSERT_TRUE(PutExtension(301, MakeRecord("301", kSpecialName)));
    ASSERT_EQ(Save("a.dat3", kLocalFileSpeedDial), 1);
    ASSERT_EQ(Save("a.csv", kLocalFileSpeedDial), 1);
    ASSERT_EQ(Save("b.dat4", kLocalFileExtension), 1);
    ASSERT_EQ(Save("b.csv", kLocalFileExtension), 1);
    EXPECT_NE(ReadFileBytes(m_dir / "a.dat3").find("0042,0312," + kSpecialName + kCompany + ","),
              std::string::npos);
    EXPECT_NE(ReadFileBytes(m_dir / "b.dat4").find("301,301," + kSpecialName + ","),
              std::string::npos);

    for (const char* file : {"a.dat3", "a.csv"}) {
        // Without the reset, the second file could pass on the entries left by the first.
        ResetModel();
        ASSERT_EQ(Load(file, kLocalFileSpeedDial), 1) << file;
        EXPECT_EQ(FieldText(Committed(42).Name), kSpecialName + kCompany) << file;
    }
    for (const char* file : {"b.dat4", "b.csv"}) {
        ResetModel();
        ASSERT_EQ(Load(file, kLocalFileExtension), 1) << file;
        ExchangeRecord record;
        ASSERT_TRUE(GetExtension(301, record));
        EXPECT_EQ(FieldText(record.Name), kSpecialName) << file;
    }
}

// The document bytes up to the start of the table.
std::string ExpectedDocumentHead(const char* section) {
    // The header record comes from the same function the product code offers, so this checks its
    // place in the document rather than its own layout. It already ends in CR LF, which is why
    // none is added before the closing USER tag.
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<CHECK>\r\n20261214\r\n"
           "</CHECK>\r\n<USER>\r\n" +
           FormatFileHeaderRecord(LocalTime{2026, 12, 14, 9, 5, 30}, SampleAnnotation()) +
           "</USER>\r\n" + section + "\r\n";
}

TEST_F(LocalFilesTest, SpeedDialDocumentBytes) {
    g_HeaderAnnotation = SampleAnnotation();
    ASSERT_TRUE(PutSpeedDial(1, MakeRecord("0312", "N", kKatakanaA, "2", "07", 3)));
    ASSERT_TRUE(PutSpeedDial(9999, MakeRecord("9", "Last", "", "1", "15", 6)));
    ASSERT_EQ(Save("a.dat3", kLocalFileSpeedDial), 1);
    const std::string bytes = ReadFileBytes(m_dir / "a.dat3");

    // The head is compared separately from the table, so that a mismatch there is reported as text
    // instead of as a wrong line count.
    const std::string head = ExpectedDocumentHead("<systan>");
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    // The last row has no comma after its trunk group, but it still has its CR before the closing
    // tag.
    const std::string tail = "9999,9,Last,,1,15,6\r</systan>\r\n</root>";
    ASSERT_TRUE(bytes.ends_with(tail));

    // 10,000 lines, each ending in a comma and a bare CR except the last one.
    std::string body = bytes.substr(
        head.size(), bytes.size() - head.size() - std::string("</systan>\r\n</root>").size());
    EXPECT_EQ(body.find('\n'), std::string::npos);
    std::vector<std::string> lines;
    // Cuts the body at each CR and steps past it. A last row without its CR fails the assertion
    // instead of being dropped unnoticed.
    for (std::size_t pos = 0; pos < body.size();) {
        std::size_t cr = body.find('\r', pos);
        ASSERT_NE(cr, std::string::npos);
        lines.push_back(body.substr(pos, cr - pos));
        pos = cr + 1;
    }
    ASSERT_EQ(lines.size(), 10000u);
    // An unused number is still written, with empty phone, name and reading, usage 0, group 01 and
    // trunk group 0.
    EXPECT_EQ(lines[0], "0000,,,,0,01,0,");
    EXPECT_EQ(lines[1], "0001,0312,N," + kKatakanaA + ",2,07,3,");
    EXPECT_EQ(lines[9998], "9998,,,,0,01,0,");
    EXPECT_EQ(lines[9999], "9999,9,Last,,1,15,6");
}

TEST_F(LocalFilesTest, ExtensionDocumentBytes) {
    g_HeaderAnnotation = SampleAnnotation();
    ASSERT_TRUE(PutExtension(101, MakeRecord("2001", "Desk", "DE")));
    ASSERT_EQ(Save("e.dat4", kLocalFileExtension), 1);
    const std::string bytes = ReadFileBytes(m_dir / "e.dat4");

    // Extension rows end in a comma and a bare LF, unlike the bare CR of the speed-dial table.
    // Position 101 is written out by hand because it is the only one this test changes, and it
    // comes first in the file.
    std::string expected = ExpectedDocumentHead("<naisen>") + "101,2001,Desk,DE,\n";
    for (int position : ExtensionPositions()) {
        if (position == 101) continue;
        // The start-up directory: positions 102-120 and 301-312 carry their own number.
        std::string number = position < 600 ? std::to_string(position) : "";
        // Position 102 gives "102,102,,," and a position from 600 up has an empty number as well,
        // leaving four commas after the position.
        expected += std::to_string(position) + "," + number + ",,,\n";
    }
    expected += "</naisen>\r\n</root>";
    EXPECT_EQ(bytes, expected);
}

// A name with "&" makes the document invalid XML; the load reads it as plain text instead.
TEST_F(LocalFilesTest, InvalidXmlFallsBackToPlainTextWithTheSameEntries) {
    for (int kind : {kLocalFileSpeedDial, kLocalFileExtension}) {
        SCOPED_TRACE(kind);
        // The second kind starts from the start-up book too, so nothing from the first round can
        // reach its saved bank.
        ResetModel();
        const char* file = kind == kLocalFileSpeedDial ? "amp.dat3" : "amp.dat4";
        if (kind == kLocalFileSpeedDial) {
            FillFullSpeedDialTable(true);
        } else {
            FillExtensionDirectory(true);
        }
        g_HeaderAnnotation = SampleAnnotation();
        const PhoneBookBank saved = CommittedBank;
        ASSERT_EQ(Save(file, kind), 1);
        CXmlDocument document;
        // Proves that the XML reader rejects this file. Otherwise the load below might succeed
        // through XML and the plain-text reading would go untested.
        ASSERT_EQ(document.Load(m_dir / file), 0);

        ResetModel();
        ASSERT_EQ(Load(file, kind), 1);
        EXPECT_EQ(std::memcmp(&saved, &CommittedBank, sizeof saved), 0);
        EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation());
        EXPECT_TRUE(m_ui.Messages().empty());
    }
}

// Documents written elsewhere, with LF or CR LF line ends and the commas kept, load through the
// XML reader or, when invalid, through the plain-text reading.
TEST_F(LocalFilesTest, HandWrittenDocuments) {
    const std::string header =
        FormatFileHeaderRecord(LocalTime{2026, 1, 2, 3, 4, 0}, SampleAnnotation());
    // Drops the CR LF that ends the header record, so that each case can put its own line end
    // there.
    const std::string annotationLine = header.substr(0, header.size() - 2);
    struct Case {
        std::string name;
        std::string eol;
    };
    // The first two cases are valid XML with either line end. The "&" in the third makes it
    // invalid and forces the plain-text reading.
    for (const Case& c : {Case{"Plain", "\n"}, Case{"Plain", "\r\n"}, Case{"P&Q", "\r\n"}}) {
        SCOPED_TRACE(c.name + (c.eol.size() == 2 ? " CR LF" : " LF"));
        ResetModel();
        const std::string& e = c.eol;
        // The document has no XML declaration, no CHECK element and only two rows, and must load
        // all the same. Both rows keep their final comma, including the last one, which a saved
        // file would leave without it.
        WriteFileBytes(m_dir / "hand.dat3", "<root>" + e + "<USER>" + e + annotationLine + e +
                                                "</USER>" + e + "<systan>" + e + "0000,,,,0,01,0," +
                                                e + "0001,0312," + c.name + ",YO,2,05,4," + e +
                                                "</systan>" + e + "</root>" + e);
        ASSERT_EQ(Load("hand.dat3", kLocalFileSpeedDial), 1);
        ExchangeRecord record;
        ASSERT_TRUE(GetSpeedDial(CommittedBank, 1, record));
        EXPECT_EQ(FieldText(record.PhoneNumber), "0312");
        EXPECT_EQ(FieldText(record.Name), c.name);
        EXPECT_EQ(FieldText(record.Reading), "YO");
        EXPECT_EQ(FieldText(record.Usage), "2");
        EXPECT_EQ(FieldText(record.SpeedDialGroup), "05");
        // The trunk group is held as the digit character, not as the number 4.
        EXPECT_EQ(record.TrunkGroup, '4');
        EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation());
    }
}

TEST_F(LocalFilesTest, DocumentWithoutUserLineFailsAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("0312", "Keep")));
    g_HeaderAnnotation = SampleAnnotation();
    // The file carries a different entry for number 7, so a load that stored its rows before
    // noticing the absent USER line would change this bank.
    const PhoneBookBank before = CommittedBank;
    WriteFileBytes(m_dir / "nouser.dat3",
                   "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<systan>\r\n"
                   "0007,999,Other,,1,01,0\r</systan>\r\n</root>");
    EXPECT_EQ(Load("nouser.dat3", kLocalFileSpeedDial), 0);
    ExpectOneMessage(kReadError);
    EXPECT_EQ(m_ui.CursorChanges(), (std::vector<bool>{true, false}));
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
    // The annotation is not kept as the entries are: after the failed load it is blank, not the
    // sample set above.
    EXPECT_EQ(g_HeaderAnnotation, HeaderAnnotation::Blank());
    EXPECT_EQ(DirectoryNames(m_dir.Path()), std::vector<std::string>{"nouser.dat3"});
}

TEST_F(LocalFilesTest, SpeedDialDocumentLoadedAsExtensionDirectoryStoresNothing) {
    FillExtensionDirectory();
    ASSERT_TRUE(PutSpeedDial(3, MakeRecord("0312", "N")));
    ASSERT_EQ(Save("sd.dat3", kLocalFileSpeedDial), 1);
    const PhoneBookBank before = CommittedBank;
    for (int position : ExtensionPositions()) {
        ASSERT_TRUE(PutExtension(position, MakeRecord("1", "Other")));
    }
    // Every extension position is overwritten after the save, so the bank differs from the one
    // that was saved. The failed load must leave exactly this later state.
    const PhoneBookBank changed = CommittedBank;
    ASSERT_NE(std::memcmp(&before, &changed, sizeof before), 0);
    EXPECT_EQ(Load("sd.dat3", kLocalFileExtension), 0);
    ExpectOneMessage(kReadError);
    EXPECT_EQ(std::memcmp(&changed, &CommittedBank, sizeof changed), 0);
    EXPECT_EQ(DirectoryNames(m_dir.Path()), std::vector<std::string>{"sd.dat3"});
}

// Files a careless user may pick that hold no table of the kind: the load says so and stores
// nothing, as a failed load does.
TEST_F(LocalFilesTest, FilesThatHoldNoTableAreNoSource) {
    FillExtensionDirectory();
    ASSERT_TRUE(PutSpeedDial(3, MakeRecord("0312", "N", "", "110")));
    ASSERT_EQ(Save("good.csv", kLocalFileSpeedDial), 1);
    ASSERT_EQ(Save("good.dat4", kLocalFileExtension), 1);
    ASSERT_EQ(Save("good-ext.csv", kLocalFileExtension), 1);
    const std::string csv = ReadFileBytes(m_dir / "good.csv");
    std::string lfCsv = csv;
    // Removes the CR of each CR LF pair until none is left, which turns the valid CSV into one
    // with LF line ends only.
    for (std::size_t at; (at = lfCsv.find("\r\n")) != std::string::npos;) lfCsv.erase(at, 1);
    std::string badHeader = csv;
    badHeader.erase(0, badHeader.find("\r\n") + 2);
    badHeader = "Not a header\r\n" + badHeader;
    // The offset of the first table row: the search matches from the line end before it, and
    // adding 2 steps over that CR LF.
    const std::size_t row = csv.find("\r\n0000,") + 2;
    // Keeps everything ahead of the table and goes on at row 0010, so rows 0000 to 0009 are gone
    // and the table no longer starts at its beginning.
    std::string from0010 = csv.substr(0, row) + csv.substr(csv.find("\r\n0010,") + 2);
    std::string binary;
    // A repeatable pattern that starts 11, 48, 85. Because 37 is odd, each of the 256 byte values
    // turns up 16 times, zero bytes and line ends included.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256);

    struct Case {
        const char* file;
        std::string bytes;  // empty: the file as saved above
        int kind;
    };
    const Case cases[] = {
        {"empty.csv", "", kLocalFileSpeedDial},
        {"empty.dat3", "", kLocalFileSpeedDial},
        {"binary.csv", binary, kLocalFileSpeedDial},
        {"binary.dat3", binary, kLocalFileExtension},
        {"lf.csv", lfCsv, kLocalFileSpeedDial},
        {"header.csv", badHeader, kLocalFileSpeedDial},
        {"from0010.csv", from0010, kLocalFileSpeedDial},
        {"good.dat4", "", kLocalFileSpeedDial},
        {"good-ext.csv", "", kLocalFileSpeedDial},
        {"good.csv", "", kLocalFileExtension},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Empty bytes mean two things here: a "good" file already exists and stays as saved, while
        // an "empty" one does not exist yet and is created with no content.
        if (!c.bytes.empty() || !std::filesystem::exists(m_dir / c.file)) {
            WriteFileBytes(m_dir / c.file, c.bytes);
        }
        // These entries differ from those in the good files, where position 101 is "Desk0" and
        // number 3 is "N", so anything stored by mistake shows in the comparison.
        ASSERT_TRUE(PutExtension(101, MakeRecord("9", "Other")));
        ASSERT_TRUE(PutSpeedDial(3, MakeRecord("0312", "Before", "", "110")));
        const PhoneBookBank before = CommittedBank;
        CRecordingUiPort ui;
        EXPECT_EQ(LoadLocalFile(m_dir / c.file, c.kind, ui), 0);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, kReadError);
        EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
        // Entry 3 has usage 110, so it must still count as a member of that group after the
        // refused load.
        EXPECT_TRUE(IsUsageGroupMember(110, 3));
    }
}

TEST_F(LocalFilesTest, FreeSpaceLimitsPerKind) {
    struct Case {
        int kind;
        std::uint64_t free;
        int result;
    };
    // The limits are inclusive: 12000 bytes are enough for speed dials and 11999 are not.
    // Extensions need 4000, so 11999 is plenty for them.
    const Case cases[] = {
        {kLocalFileSpeedDial, 11999, 0}, {kLocalFileSpeedDial, 12000, 1},
        {kLocalFileExtension, 11999, 1}, {kLocalFileExtension, 3999, 0},
        {kLocalFileExtension, 4000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.free);
        CRecordingUiPort ui;
        std::filesystem::path asked;
        const std::filesystem::path target = m_dir / "space.dat3";
        // Takes away the file of the case before, so that its existence afterwards tells about
        // this save alone.
        std::filesystem::remove(target);
        int result =
            SaveLocalFile(target, c.kind, ui, m_clock, [&](const std::filesystem::path& folder) {
                asked = folder;
                return std::optional<std::uint64_t>(c.free);
            });
        EXPECT_EQ(result, c.result);
        // The free space is asked for the folder that will hold the file, not for the file itself,
        // which does not exist yet.
        EXPECT_EQ(asked, m_dir.Path());
        EXPECT_EQ(std::filesystem::exists(target), c.result == 1);
        if (c.result == 0) {
            ASSERT_EQ(ui.Messages().size(), 1u);
            EXPECT_EQ(ui.Messages()[0].text, kNoSpace);
            EXPECT_EQ(ui.Messages()[0].caption, kErrorCaption);
        } else {
            EXPECT_TRUE(ui.Messages().empty());
        }
    }
}

TEST_F(LocalFilesTest, FailedSaveLeavesThePreviousFile) {
    FillFullSpeedDialTable();
    for (const char* file : {"keep.dat3", "keep.csv"}) {
        SCOPED_TRACE(file);
        CRecordingUiPort ui;
        WriteFileBytes(m_dir / file, "previous content");
        int result = 0;
        {
            // The limit lives only in this block, so it is lifted before the results are checked
            // and the next file is written.
            FileSizeLimit limit(64 * 1024);  // far less than the speed-dial table
            ASSERT_TRUE(limit.Active());
            // Unknown free space does not stop a save. It goes on to the writing and fails there,
            // which is why the save error is expected and not the one about space.
            result = SaveLocalFile(m_dir / file, kLocalFileSpeedDial, ui, m_clock,
                                   [](const std::filesystem::path&) { return std::nullopt; });
        }
        EXPECT_EQ(result, 0);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, kSaveError);
        EXPECT_EQ(ReadFileBytes(m_dir / file), "previous content");
        // A partly written file must not stay behind next to the old one. The removal that follows
        // keeps this list to one name in the next round.
        EXPECT_EQ(DirectoryNames(m_dir.Path()), std::vector<std::string>{file});
        std::filesystem::remove(m_dir / file);
    }
}

// The load's temporary file never takes the place of a file the user keeps.
TEST_F(LocalFilesTest, TemporaryFileOfALoadSparesTheUsersFiles) {
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("0312", "Five")));
    ASSERT_EQ(Save("book.dat3", kLocalFileSpeedDial), 1);
    const std::string document = ReadFileBytes(m_dir / "book.dat3");
    // This is the name that results from swapping the document's extension for .tmp, the likeliest
    // clash with a temporary file.
    WriteFileBytes(m_dir / "book.tmp", "the user's own file");
    WriteFileBytes(m_dir / "copy.tmp", document);

    // The second file is a document that itself ends in .tmp. It must load like any other name
    // that is not CSV, and must still be there afterwards.
    for (const char* file : {"book.dat3", "copy.tmp"}) {
        SCOPED_TRACE(file);
        ResetModel();
        ASSERT_EQ(Load(file, kLocalFileSpeedDial), 1);
        EXPECT_EQ(FieldText(Committed(5).Name), "Five");
        EXPECT_EQ(ReadFileBytes(m_dir / "book.tmp"), "the user's own file");
        EXPECT_EQ(ReadFileBytes(m_dir / "copy.tmp"), document);
        EXPECT_EQ(DirectoryNames(m_dir.Path()),
                  (std::vector<std::string>{"book.dat3", "book.tmp", "copy.tmp"}));
    }
}

// The temporary record file of a load lives in the tool's own folder: a document loads from a
// folder the tool cannot write to, and nothing is ever made beside it.
TEST_F(LocalFilesTest, DocumentsLoadFromAReadOnlyFolder) {
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("0312", "Five")));
    FillExtensionDirectory();
    ASSERT_EQ(Save("book.dat3", kLocalFileSpeedDial), 1);
    ASSERT_EQ(Save("book.dat4", kLocalFileExtension), 1);
    ASSERT_EQ(Save("book.csv", kLocalFileSpeedDial), 1);
    ResetModel();
    // Made after the saves, which need to write to the folder.
    ReadOnlyFolder readOnly(m_dir.Path());
    if (!readOnly.Active()) GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_EQ(Load("book.dat3", kLocalFileSpeedDial), 1);
    EXPECT_EQ(Load("book.dat4", kLocalFileExtension), 1);
    EXPECT_EQ(Load("book.csv", kLocalFileSpeedDial), 1);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(FieldText(Committed(5).Name), "Five");
    // The first extension entry, which FillExtensionDirectory named with index 0.
    EXPECT_EQ(FieldText(CommittedBank.Extension[0].ExtensionName), "Desk0");
    // The loads clean up after themselves: no record file remains in the tool's folder either.
    EXPECT_TRUE(std::filesystem::is_empty(ToolTempFolder()));
}

// A FIFO or a device is never opened by a load (it could keep it waiting or reading for ever),
// and never replaced by a save.
TEST_F(LocalFilesTest, NoFileOtherThanARegularOneIsReadOrReplaced) {
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("0312", "Five")));
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a load
    // that tried it would hang the test rather than fail it.
    ASSERT_EQ(mkfifo((m_dir / "fifo.dat3").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((m_dir / "fifo.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(m_dir / "folder.dat3");
    std::vector<std::string> names = {"fifo.dat3", "fifo.csv", "folder.dat3"};
    // A device node of its own (never one of the system's), where the system lets us make one.
    if (mknod((m_dir / "zero.dat3").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
        names.push_back("zero.dat3");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CRecordingUiPort loadUi;
        EXPECT_EQ(LoadLocalFile(m_dir / name, kLocalFileSpeedDial, loadUi), 0);
        ASSERT_EQ(loadUi.Messages().size(), 1u);
        // A load reports such a name as if there were no file, whereas the save below has a
        // message of its own saying that the destination is not a regular file.
        EXPECT_EQ(loadUi.Messages()[0].text, kNoFile);
        CRecordingUiPort saveUi;
        EXPECT_EQ(SaveLocalFile(m_dir / name, kLocalFileSpeedDial, saveUi, m_clock,
                                [](const std::filesystem::path&) { return std::nullopt; }),
                  0);
        ASSERT_EQ(saveUi.Messages().size(), 1u);
        EXPECT_EQ(saveUi.Messages()[0].text, "\n保存先が通常のファイルではありません。\n");
        EXPECT_FALSE(std::filesystem::is_regular_file(m_dir / name));
    }
    // Neither loads nor saves added or removed a name, with or without the device node.
    EXPECT_EQ(DirectoryNames(m_dir.Path()).size(), names.size());
}

TEST_F(LocalFilesTest, SaveThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    TempDir elsewhere;
    ASSERT_TRUE(PutSpeedDial(5, MakeRecord("0312", "Five")));
    WriteFileBytes(elsewhere / "real.csv", "earlier");
    std::filesystem::create_symlink(elsewhere / "real.csv", m_dir / "link.csv");
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory. It works here as long as both temporary folders share a parent. The target does
    // not exist yet, so the save has to create it.
    std::filesystem::create_symlink("../" + elsewhere.Path().filename().string() + "/new.dat3",
                                    m_dir / "dangling.dat3");
    ASSERT_EQ(Save("link.csv", kLocalFileSpeedDial), 1);
    ASSERT_EQ(Save("dangling.dat3", kLocalFileSpeedDial), 1);
    // Putting a new file in place of the link would also make the save succeed, but would leave
    // the real file with its earlier content.
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "link.csv"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "dangling.dat3"));
    EXPECT_NE(ReadFileBytes(elsewhere / "real.csv").find("0005,0312,Five"), std::string::npos);
    EXPECT_NE(ReadFileBytes(elsewhere / "new.dat3").find("0005,0312,Five"), std::string::npos);
    EXPECT_EQ(DirectoryNames(m_dir.Path()),
              (std::vector<std::string>{"dangling.dat3", "link.csv"}));
    // No temporary file is left in the folder the links lead to.
    EXPECT_EQ(DirectoryNames(elsewhere.Path()), (std::vector<std::string>{"new.dat3", "real.csv"}));
}

TEST_F(LocalFilesTest, UnreadableFilesAndFoldersReportNoFile) {
    std::filesystem::create_directory(m_dir / "folder.dat3");
    std::filesystem::create_directory(m_dir / "folder.csv");
    // Folders and absent names give the same message in both formats, and the attempts create
    // nothing.
    for (const char* file : {"folder.dat3", "folder.csv", "missing.dat3", "missing.csv"}) {
        SCOPED_TRACE(file);
        CRecordingUiPort ui;
        EXPECT_EQ(LoadLocalFile(m_dir / file, kLocalFileSpeedDial, ui), 0);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0].text, kNoFile);
    }
    EXPECT_EQ(DirectoryNames(m_dir.Path()),
              (std::vector<std::string>{"folder.csv", "folder.dat3"}));
}

TEST_F(LocalFilesTest, SaveIntoAMissingFolderFailsForDocuments) {
    // Missing folders are not created. The helper reports ample free space, so the failure comes
    // from the writing and brings the save error.
    EXPECT_EQ(Save("no/such/folder/a.dat4", kLocalFileExtension), 0);
    ExpectOneMessage(kSaveError);
}

// Only the last extension of the file name counts, in either case. A bare "csv" has no dot, and a
// folder called "x.csv" does not make the file in it a CSV file.
TEST(LocalFileNames, CsvExtension) {
    EXPECT_TRUE(IsCsvFileName("a.csv"));
    EXPECT_TRUE(IsCsvFileName("/x/b.CsV"));
    EXPECT_FALSE(IsCsvFileName("a.csv.dat3"));
    EXPECT_FALSE(IsCsvFileName("csv"));
    EXPECT_FALSE(IsCsvFileName("a.csvx"));
    EXPECT_FALSE(IsCsvFileName("/x.csv/a"));
}

}  // namespace
