/*
 * Checks that the speed-dial and extension files are written and read back as the bank demands,
 * down to single bytes. A test fills CommittedBank through the put functions or writes a file of
 * its own, calls Write or Read with a file kind, and then looks at the file bytes, the bank, the
 * header annotation and the usage lists. These are global, so tests that run several rounds call
 * SetUp again between them. The main unit's mode, passed with each call, changes how the trunk
 * group and overlong names are read.
 */
#include "phonebook/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "phone_book_fixture.h"
#include "phonebook/column_lines.h"
#include "phonebook/dial_code.h"
#include "phonebook/extension_directory.h"
#include "phonebook/field_rules.h"
#include "phonebook/speed_dial.h"
#include "platform/path_text.h"
#include "platform/text_encoding.h"
#include "support/fake_clock.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

// The column line constants are UTF-8 while the files hold CP932, so both are converted once for
// comparing and for building test files.
const std::string kSpeedDialColumns = *Utf8ToCp932(kSpeedDialColumnLine);
const std::string kExtensionColumns = *Utf8ToCp932(kExtensionColumnLine);

// ① ㈱ ～ as CP932.
const std::string kCircledOne = "\x87\x40";
const std::string kCompany = "\x87\x8A";
const std::string kWaveDash = "\x81\x60";

// Splits at CR LF only, so a lone line feed stays inside its line. A final CR LF adds no empty
// line: "a\r\n\r\nb\r\n" gives "a", "" and "b". Text after the last CR LF is kept as a line of its
// own.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

class RecordFileTest : public PhoneBookTest {
  protected:
    // Some tests call this again in mid-test. It puts back the folder, the name and mode 0, so a
    // test sets its own values after the call; the temporary folder and the files in it stay.
    void SetUp() override {
        PhoneBookTest::SetUp();
        m_folder = m_dir.Path();
        m_name = "sys-tan.txt";
        m_mode = 0;
    }

    std::filesystem::path File() const { return m_folder / m_name; }
    int Read(int kind) { return ReadRecordFileAt(m_folder, m_name, kind, m_mode); }
    int Write(int kind) { return WriteRecordFileAt(m_folder, m_name, kind, m_mode, m_clock); }

    // Writes the text as the whole file (no header unless the text has one) and reads it.
    void ReadText(int kind, const std::string& text) {
        WriteFileBytes(File(), text);
        // A failed ASSERT leaves only this helper, and the calling test goes on with its own
        // checks.
        ASSERT_EQ(Read(kind), 0);
    }

    TempDir m_dir;
    // A fixed time makes the start of the file header predictable: 202612140905.
    FakeClock m_clock{LocalTime{2026, 12, 14, 9, 5, 30}};
    // Where Read and Write find the file, and the main unit's mode they read it in.
    std::filesystem::path m_folder;
    std::string m_name;
    int m_mode = 0;
};

// Marks the start of one field, a double-byte character in another and a late byte of a third, so
// that a shifted, converted or shortened header shows up in a comparison.
HeaderAnnotation SampleAnnotation() {
    HeaderAnnotation a = HeaderAnnotation::Blank();
    std::memcpy(a.field1.data(), "MAIN-UNIT", 9);
    std::memcpy(a.field3.data(), kCompany.data(), 2);
    a.field6[71] = 'Z';
    return a;
}

TEST_F(RecordFileTest, SpeedDialFileHasHeaderColumnLineAndTenThousandEntries) {
    g_HeaderAnnotation = SampleAnnotation();
    // Usage 105 has three digits, so group 07 and trunk group 3 are dropped on storing, and the
    // line for number 1 below ends in 105,01,0.
    ASSERT_TRUE(PutSpeedDial(
        1, MakeRecord("0312345678", kCircledOne + kCompany, "\xB1\xB2", "105", "07", 3)));
    ASSERT_TRUE(PutSpeedDial(9998, MakeRecord("#9*", "N", "", "2", "15", 6)));
    ASSERT_EQ(Write(kRecordFileSpeedDial), 0);

    std::string bytes = ReadFileBytes(File());
    ASSERT_GT(bytes.size(), kFileHeaderSize);
    EXPECT_EQ(bytes.substr(0, kFileHeaderSize),
              FormatFileHeaderRecord(m_clock.Now(), SampleAnnotation()));
    // The check above uses the same formatter as the expected value; this one states the date and
    // time independently.
    EXPECT_EQ(bytes.substr(0, 12), "202612140905");
    std::string body = bytes.substr(kFileHeaderSize);
    ASSERT_EQ(body.substr(body.size() - 2), "\r\n");
    std::vector<std::string> lines = SplitLines(body);
    // One column line and 10000 entries, so number n stands in lines[n + 1]. Entries without
    // content get a line as well.
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[0], kSpeedDialColumns);
    EXPECT_EQ(lines[1], "0000,,,,0,01,0");
    EXPECT_EQ(lines[2], "0001,0312345678," + kCircledOne + kCompany + ",\xB1\xB2,105,01,0");
    EXPECT_EQ(lines[9999], "9998,#9*,N,,2,15,6");
    EXPECT_EQ(lines[10000], "9999,,,,0,01,0");
}

TEST_F(RecordFileTest, ExtensionFileHasThirtySixPositionsInOrder) {
    m_name = "naisen.txt";
    ExchangeRecord record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, "2001");
    SetFieldText(record.Name, kCircledOne + "ABC");
    SetFieldText(record.Reading, "\xB1\xB2");
    ASSERT_TRUE(PutExtension(302, record));
    ASSERT_EQ(Write(kRecordFileExtension), 0);

    std::string bytes = ReadFileBytes(File());
    std::vector<std::string> lines = SplitLines(bytes.substr(kFileHeaderSize));
    ASSERT_EQ(lines.size(), 37u);
    EXPECT_EQ(lines[0], kExtensionColumns);
    EXPECT_EQ(lines[1], "101,101,,");
    EXPECT_EQ(lines[20], "120,120,,");
    EXPECT_EQ(lines[21], "301,301,,");
    EXPECT_EQ(lines[22], "302,2001," + kCircledOne + "ABC,\xB1\xB2");
    EXPECT_EQ(lines[33], "601,,,");
    EXPECT_EQ(lines[36], "604,,,");
}

// Fills the bank with entries of every kind the files carry.
void FillSampleBook() {
    // A 20-byte name ending in ㈱, whose bytes 0x87 0x8A both lie in the lead-byte range.
    const std::string name20 = kCircledOne + kCompany + kWaveDash + kCircledOne + kCompany +
                               kWaveDash + kCircledOne + kCompany + kWaveDash + kCompany;
    // Ten double-byte characters fill the name to its last byte. A cut that looks at the last byte
    // alone would take 0x8A for the start of a character and drop it.
    ASSERT_EQ(name20.size(), 20u);
    ASSERT_TRUE(PutSpeedDial(0, MakeRecord("0312345678", name20, "\xB1\xB2\xB3", "1", "02", 1)));
    ASSERT_TRUE(PutSpeedDial(1, MakeRecord("0120-123-456", kWaveDash, "ABC", "2", "15", 6)));
    // Usages 101 and 120, here and at number 5000, are the two ends of the usage list range. Both
    // force group 01 and trunk group 0, whatever the record gives.
    ASSERT_TRUE(PutSpeedDial(2, MakeRecord("*#PM0", "", "", "101", "01", 0)));
    ASSERT_TRUE(PutSpeedDial(77, MakeRecord("", "NAME ONLY", "", "1", "03", 0)));
    ASSERT_TRUE(PutSpeedDial(5000, MakeRecord("999999999999999999999999", "X", "Y", "120")));
    ASSERT_TRUE(PutSpeedDial(9999, MakeRecord("1", "", "", "2", "09", 5)));
    ExchangeRecord ext = ExchangeRecord::Empty();
    SetFieldText(ext.PhoneNumber, "#12");
    SetFieldText(ext.Name, kCircledOne + kCompany + kWaveDash + "ABCD");
    SetFieldText(ext.Reading, "\xB6\xB2\xBC\xAC");
    ASSERT_TRUE(PutExtension(101, ext));
    ASSERT_TRUE(PutExtension(604, ext));
}

// Runs in both modes, since files written by the program itself must load the same way in either
// one.
TEST_F(RecordFileTest, WriteThenReadGivesTheSameBankAndAnnotation) {
    for (int mode : {0, 1}) {
        // Brings back the start-up state for the second round, whose files replace those of the
        // first.
        SetUp();
        FillSampleBook();
        g_HeaderAnnotation = SampleAnnotation();
        m_mode = mode;
        m_name = "sys-tan.txt";
        ASSERT_EQ(Write(kRecordFileSpeedDial), 0);
        m_name = "naisen.txt";
        ASSERT_EQ(Write(kRecordFileExtension), 0);
        std::vector<char> before(sizeof(PhoneBookBank));
        std::memcpy(before.data(), &CommittedBank, before.size());

        // Wipes the bank, the lists and the annotation, so that whatever the checks find
        // afterwards must have come from the two files.
        SetStartUpPhoneBook();
        SetFieldText(CommittedBank.Extension[0].ExtensionNumber, "9");  // overwritten by the load
        EmptyUsageGroupList();
        g_HeaderAnnotation = HeaderAnnotation::Blank();
        m_name = "sys-tan.txt";
        ASSERT_EQ(Read(kRecordFileSpeedDial), 0);
        m_name = "naisen.txt";
        ASSERT_EQ(Read(kRecordFileExtension), 0);

        // Compares every byte of the bank, including the extension number that was spoiled above.
        EXPECT_EQ(std::memcmp(before.data(), &CommittedBank, before.size()), 0) << mode;
        EXPECT_EQ(g_HeaderAnnotation, SampleAnnotation()) << mode;
        // The usage lists lie outside the bank, so the byte comparison cannot show whether the
        // load rebuilt them.
        EXPECT_TRUE(IsUsageGroupMember(101, 2));
        EXPECT_TRUE(IsUsageGroupMember(120, 5000));
    }
}

TEST_F(RecordFileTest, FileWithoutHeaderIsParsedFromItsFirstByte) {
    g_HeaderAnnotation = SampleAnnotation();
    ReadText(kRecordFileSpeedDial,
             "0000,0311,,,1,02,1\r\n0001,0322,,,1,02,1\r\n0002,0333,,,1,02,1\r\n");
    // The sample annotation set before the read is blanked, not kept, when the file brings no
    // header.
    EXPECT_EQ(g_HeaderAnnotation, HeaderAnnotation::Blank());
    // The first line was taken as the column line.
    EXPECT_EQ(Committed(0).PhoneNumber[0], '\0');
    EXPECT_EQ(UnpackPhoneNumber(Committed(1).PhoneNumber), "0322");
    EXPECT_EQ(UnpackPhoneNumber(Committed(2).PhoneNumber), "0333");
}

TEST_F(RecordFileTest, HeaderZeroBytesBecomeBlanks) {
    std::string header = FormatFileHeaderRecord(m_clock.Now(), SampleAnnotation());
    // Byte 13 is the first byte of field1, the M of MAIN-UNIT. The header must still be recognised
    // with a zero byte in it, and only that byte turns into a blank.
    header[13] = '\0';
    ReadText(kRecordFileSpeedDial, header + kSpeedDialColumns + "\r\n0000,1,,,1,01,0\r\n");
    HeaderAnnotation expected = SampleAnnotation();
    expected.field1[0] = ' ';
    EXPECT_EQ(g_HeaderAnnotation, expected);
    EXPECT_EQ(UnpackPhoneNumber(Committed(0).PhoneNumber), "1");
}

// One line of a speed-dial file and the fields the bank must hold after reading it. The trunk
// group is the stored number, not a character.
struct LineCase {
    std::string line;
    std::string phone, name, reading, usage, group;
    int trunk;
};

TEST_F(RecordFileTest, SpeedDialLinesFollowTheFieldRules) {
    const LineCase cases[] = {
        {"0001,0312,,,1,0,1", "0312", "", "", "1", "01", 1},       // group 0
        {"0002,0312,,,1,16,1", "0312", "", "", "1", "01", 1},      // group 16
        {"0003,0312,,,0,05,1", "0312", "", "", "1", "05", 1},      // usage 0 with a number
        {"0004,0312,,,7,05,1", "0312", "", "", "1", "05", 1},      // usage out of range
        {"0005,0312,,,001,05,1", "0312", "", "", "1", "05", 1},    // written back as "1"
        {"0006,0312,,,105,05,3", "0312", "", "", "105", "01", 0},  // three digits force 01/0
        {"0007,,NAME,,7,05,3", "", "NAME", "", "", "05", 3},       // no number: usage as given
        {"0008,0312,,,2,15,6", "0312", "", "", "2", "15", 6},
        {"0009,1,,A\"<>\\B\x01"
         "C,1,01,0",
         "1", "", "A    B", "1", "01", 0},
        {"0010,1,,\xB1\xE0\xB2,1,01,0", "1", "", "\xB1", "1", "01", 0},
        {"0011,1,,,1,01,3 ", "1", "", "", "1", "01", 3},   // trunk followed by a blank
        {"0012,1,,,1,01,34", "1", "", "", "1", "01", 0},   // two characters: 0
        {"0013,1,,,1,01,5,x", "1", "", "", "1", "01", 5},  // trunk followed by a comma
        {"0014,1,,,1,01,", "1", "", "", "1", "01", 0},     // empty trunk
        {"0015,1,,,1,01,9", "1", "", "", "1", "01", 0},    // not a trunk group
        {"0016", "", "", "", "", "", 0},                   // only a number: empty entry
        // Control bytes in a name: blanks, and the entries after it are their own.
        {"0017,1,a\nb\tc\x1B,,1,01,0", "1", "a b c ", "", "1", "01", 0},
        {"0018,2,\rZ,,1,01,0", "2", " Z", "", "1", "01", 0},
    };
    // Gives number 16 old content, so the empty result for the line "0016" proves that the load
    // cleared the entry.
    ASSERT_TRUE(PutSpeedDial(16, MakeRecord("555", "OLD", "OLD", "1")));
    std::string text = kSpeedDialColumns + "\r\n0000,,,,0,01,0\r\n";
    for (const LineCase& c : cases) text += c.line + "\r\n";
    ReadText(kRecordFileSpeedDial, text);
    for (const LineCase& c : cases) {
        // The first four characters of each case are its number, so the expectations need no
        // separate index.
        int number = std::stoi(c.line.substr(0, 4));
        const SpeedDialEntry& e = Committed(number);
        EXPECT_EQ(UnpackPhoneNumber(e.PhoneNumber), c.phone) << c.line;
        EXPECT_EQ(FieldText(e.Name), c.name) << c.line;
        EXPECT_EQ(FieldText(e.Reading), c.reading) << c.line;
        EXPECT_EQ(FieldText(e.Usage), c.usage) << c.line;
        EXPECT_EQ(FieldText(e.SpeedDialGroup), c.group) << c.line;
        EXPECT_EQ(e.TrunkGroup, c.trunk) << c.line;
    }
}

TEST_F(RecordFileTest, MainUnitModeTakesTheTrunkGroupFromTheEndOfTheLine) {
    m_mode = 1;
    ReadText(kRecordFileSpeedDial, kSpeedDialColumns +
                                       "\r\n0000,1,,,1,01,3,\r\n0001,1,,,1,01,34\r\n"
                                       "0002,1,,,1,01,2\r\n");
    EXPECT_EQ(Committed(0).TrunkGroup, 3);
    EXPECT_EQ(Committed(1).TrunkGroup, 4);
    EXPECT_EQ(Committed(2).TrunkGroup, 2);
}

// The mode passed with a call reaches the parser through the global MainUnitMode. It must be 0
// again after success and after failure, or the next reader of the global would work in the wrong
// mode.
TEST_F(RecordFileTest, HandOffRestoresTheModeAfterEveryCall) {
    m_mode = 1;
    ReadText(kRecordFileSpeedDial, kSpeedDialColumns + "\r\n0000,1,,,1,01,34\r\n");
    EXPECT_EQ(Committed(0).TrunkGroup, 4);  // read in the main unit's mode
    EXPECT_EQ(MainUnitMode, 0);
    m_name = "missing.txt";
    EXPECT_EQ(Read(kRecordFileSpeedDial), kRecordFileFailed);
    EXPECT_EQ(MainUnitMode, 0);
    WriteFileBytes(m_dir / "plain", "x");
    // A folder cannot exist below a plain file, so this write fails.
    m_folder = m_dir / "plain" / "sub";
    EXPECT_EQ(Write(kRecordFileSpeedDial), kRecordFileFailed);
    EXPECT_EQ(MainUnitMode, 0);
    m_folder = m_dir.Path();
    m_name = "written.txt";
    EXPECT_EQ(Write(kRecordFileSpeedDial), 0);
    EXPECT_EQ(MainUnitMode, 0);
    // Unlike the mode, the folder and file name of the last call stay in their globals. Joined
    // without anything between them they give the full path, so WorkFolder ends in a separator.
    EXPECT_EQ(WorkFolder + RecordFileName, (m_dir / "written.txt").string());
}

TEST_F(RecordFileTest, NameCutInsideADoubleByteCharacterOnlyOutsideMainUnitMode) {
    struct Case {
        std::string name;
        std::size_t kept;  // bytes stored outside the main-unit mode
    };
    // A name holds 20 bytes. Whether byte 20 starts a character follows from the run of lead-range
    // bytes at the cut. In the third case the run is 87 8A, two bytes, so the character is whole.
    // In the last it is 87 8A 87, three bytes, so the final one is half a character and 19 bytes
    // remain.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRS\x82\xA0", 19},    // byte 20 begins あ
        {"ABCDEFGHIJKLMNOPQR\x82\xA0", 20},     // あ ends at byte 20
        {"ABCDEFGHIJKLMNOPQR" + kCompany, 20},  // ㈱: two lead-range bytes, even count
        {"ABCDEFGHIJKLMNOPQ" + kCompany + kCircledOne, 19},  // odd count: byte 20 begins ①
    };
    for (int mode : {0, 1}) {
        SetUp();
        m_mode = mode;
        std::string text = kSpeedDialColumns + "\r\n";
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            text += "000" + std::to_string(i) + ",1," + cases[i].name + ",,1,01,0\r\n";
        }
        ReadText(kRecordFileSpeedDial, text);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // In the main unit's mode the cut falls at byte 20 even if that leaves half a
            // character.
            std::size_t kept = mode == 1 ? 20 : cases[i].kept;
            EXPECT_EQ(FieldText(Committed(static_cast<int>(i)).Name), cases[i].name.substr(0, kept))
                << "mode " << mode << " case " << i;
        }
    }
}

TEST_F(RecordFileTest, NothingIsStoredUnlessTheFirstDataLineBeginsWithZero) {
    // The old number 777 shows afterwards that the refused file changed nothing, although its
    // second data line is well formed.
    ASSERT_TRUE(PutSpeedDial(1, MakeRecord("777")));
    WriteFileBytes(File(), kSpeedDialColumns + "\r\n1,0312,,,1,01,0\r\n0001,0312,,,1,01,0\r\n");
    EXPECT_EQ(Read(kRecordFileSpeedDial), kRecordFileNoEntry);
    EXPECT_EQ(UnpackPhoneNumber(Committed(1).PhoneNumber), "777");
    // Only the first data line has to begin with 0, and numbers need not have four digits: "0" and
    // "1" are stored as numbers 0 and 1.
    ReadText(kRecordFileSpeedDial,
             kSpeedDialColumns + "\r\n0,0312,,,1,01,0\r\n1,0313,,,1,01,0\r\n");
    EXPECT_EQ(UnpackPhoneNumber(Committed(0).PhoneNumber), "0312");
    EXPECT_EQ(UnpackPhoneNumber(Committed(1).PhoneNumber), "0313");
}

TEST_F(RecordFileTest, LinesComeInAnyOrderUntilNumber9999IsStored) {
    // The junk line is skipped and reading goes on. The line for 9999 ends the table, so number 3
    // after it stays empty.
    ReadText(kRecordFileSpeedDial, kSpeedDialColumns +
                                       "\r\n0005,5,,,1,01,0\r\nx,junk\r\n0002,2,,,1,01,0\r\n"
                                       "9999,9,,,1,01,0\r\n0003,3,,,1,01,0\r\n");
    EXPECT_EQ(UnpackPhoneNumber(Committed(5).PhoneNumber), "5");
    EXPECT_EQ(UnpackPhoneNumber(Committed(2).PhoneNumber), "2");
    EXPECT_EQ(UnpackPhoneNumber(Committed(9999).PhoneNumber), "9");
    EXPECT_EQ(Committed(3).PhoneNumber[0], '\0');
    // A line beginning with a blank ends the table.
    ReadText(kRecordFileSpeedDial,
             kSpeedDialColumns + "\r\n0000,1,,,1,01,0\r\n 0001\r\n0004,4,,,1,01,0\r\n");
    // The text of the first read had no line for number 4 either, so an empty entry means the last
    // line was not reached.
    EXPECT_EQ(Committed(4).PhoneNumber[0], '\0');
}

TEST_F(RecordFileTest, TextBeyondTenThousandPiecesOf192BytesIsNotRead) {
    const std::string head = kSpeedDialColumns + "\r\n0000,1,,,1,01,0\r\n";
    const std::string last = "0001,0312,,,1,01,1\r\n";
    const std::size_t limit = kRecordSlotCount * kRecordSlotSize;
    for (bool within : {true, false}) {
        SetUp();
        // Sizes the filler line so that the text meets the limit exactly. In the first round the
        // last line still ends at the limit; in the second the filler's CR LF does, and the last
        // line starts just beyond it. The 2 stands for that CR LF. The filler begins with x and is
        // skipped as an entry.
        std::size_t fill = limit - head.size() - 2 - (within ? last.size() : 0);
        std::string text = head + std::string(fill, 'x') + "\r\n" + last;
        ReadText(kRecordFileSpeedDial,
                 FormatFileHeaderRecord(m_clock.Now(), SampleAnnotation()) + text);
        EXPECT_EQ(UnpackPhoneNumber(Committed(0).PhoneNumber), "1");
        EXPECT_EQ(UnpackPhoneNumber(Committed(1).PhoneNumber), within ? "0312" : "") << within;
    }
}

TEST_F(RecordFileTest, ExtensionLinesFollowTheirRules) {
    std::string text = kExtensionColumns + "\r\n";
    text += "200,999,SKIPPED,\r\n";                             // no slot
    // Three cuts in one line: the extension number keeps 4 bytes, "3-0#", the name keeps 10, and
    // the reading turns the quote and the < into blanks and ends before 0xE0.
    text += "301,3-0#1*MPx9,ABCDEFGHIJKL,\xB1\"<\xE0\xB2\r\n";  // slot 58
    text += "302,5,ABCDEFGHI\x82\xA0,\r\n";                     // 10th byte begins あ
    text += "303,6,ABCDEFGH\x82\xA0X,\r\n";                     // あ ends at byte 10
    // Neither a junk line nor an empty one may disturb the entries already read.
    text += "junk\r\n\r\n";
    m_name = "naisen.txt";
    ReadText(kRecordFileExtension, text);
    const ExtensionEntry& e = CommittedBank.Extension[58];
    EXPECT_EQ(FieldText(e.ExtensionNumber), "3-0#");
    EXPECT_EQ(FieldText(e.ExtensionName), "ABCDEFGHIJ");
    EXPECT_EQ(FieldText(e.Reading), "\xB1  ");
    EXPECT_EQ(FieldText(CommittedBank.Extension[59].ExtensionName), "ABCDEFGHI");
    EXPECT_EQ(FieldText(CommittedBank.Extension[60].ExtensionName), "ABCDEFGH\x82\xA0");
    // Position 200 has no slot, so its line must not land in a neighbouring entry; all slots are
    // searched for it.
    for (const ExtensionEntry& other : CommittedBank.Extension) {
        EXPECT_NE(FieldText(other.ExtensionName), "SKIPPED");
    }
}

TEST_F(RecordFileTest, ExtensionParseStopsAfter278Lines) {
    m_name = "naisen.txt";
    // With 277 junk lines the entry is the 278th line after the column line and is still read. One
    // more pushes it past the stop, and the read reports that it found no entry. Unlike in the
    // speed-dial file, unusable lines at the start do not refuse the whole file.
    for (int junk : {277, 278}) {
        SetUp();
        // SetUp has put the speed-dial name back, so the extension name is set once more.
        m_name = "naisen.txt";
        std::string text = kExtensionColumns + "\r\n";
        for (int i = 0; i < junk; ++i) text += "-\r\n";
        text += "301,1234,LAST,\r\n";
        WriteFileBytes(File(), text);
        EXPECT_EQ(Read(kRecordFileExtension), junk == 277 ? 0 : kRecordFileNoEntry);
        EXPECT_EQ(FieldText(CommittedBank.Extension[58].ExtensionName), junk == 277 ? "LAST" : "")
            << junk;
    }
}

// A whole speed-dial file body, one line per number as `line` gives it.
std::string SpeedDialBody(const std::function<std::string(int)>& line) {
    std::string text = kSpeedDialColumns + "\r\n";
    for (int n = 0; n < kSpeedDialCount; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", n);
        // The inner brackets are needed: without them the array and the literal would be added
        // first, which does not compile for two pointers. The callback supplies what follows the
        // number and its comma.
        text += number + ("," + line(n)) + "\r\n";
    }
    return text;
}

// True when every usage list holds exactly the numbers of CommittedBank with its usage.
testing::AssertionResult UsageListsMatchCommittedBank() {
    // Tests each number against each list, so it catches both a missing member and a leftover one.
    // A number with usage 1 or 2 must be in no list at all.
    for (int n = 0; n < kSpeedDialCount; ++n) {
        const int stored = UsageValue(FieldText(Committed(n).Usage));
        for (int usage = kFirstGroupUsage; usage <= kLastGroupUsage; ++usage) {
            if (IsUsageGroupMember(usage, n) != (stored == usage)) {
                return testing::AssertionFailure()
                       << n << " with usage " << stored << ", list " << usage;
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(RecordFileTest, ReadOfAnotherMainUnitStoresItsTableExactly) {
    m_mode = 1;
    // Main unit A: usage 110 on 9000-9029, a phone number on 50.
    const std::string unitA = SpeedDialBody([](int n) {
        // Unit A fills list 110 with thirty numbers, which is as many as a list takes.
        return std::string(n == 50 ? "0312" : "") + ",A,," + (n >= 9000 && n < 9030 ? "110" : "1") +
               ",01,0";
    });
    // Main unit B: usage 110 on 100-129 (read before B's lines for 9000-9029 come), a number on
    // 50 that no entry can hold, usage 2 where A had 110.
    const std::string unitB = SpeedDialBody([](int n) {
        // Unit B needs the same thirty places for 100 to 129, long before its lines for 9000 to
        // 9029 would free them. Its number 03X2 cannot be stored, and a plain put would then keep
        // the old number.
        return std::string(n == 50 ? "03X2" : "0" + std::to_string(n)) + ",B,," +
               (n >= 100 && n < 130 ? "110" : "2") + ",01,3";
    });
    WriteFileBytes(File(), unitB);
    ASSERT_EQ(Read(kRecordFileSpeedDial), 0);
    // The result of loading B into a start-up bank, kept as the reference for loading B over A.
    const PhoneBookBank onlyB = CommittedBank;

    SetUp();
    // SetUp has set the mode back to 0.
    m_mode = 1;
    WriteFileBytes(File(), unitA);
    ASSERT_EQ(Read(kRecordFileSpeedDial), 0);
    ASSERT_TRUE(IsUsageGroupMember(110, 9000));
    ASSERT_TRUE(UsageListsMatchCommittedBank());
    // A browser edit that never reached a bank the lists follow.
    ASSERT_TRUE(JoinUsageGroup(120, 42));
    WriteFileBytes(File(), unitB);
    ASSERT_EQ(Read(kRecordFileSpeedDial), 0);
    // Nothing of unit A may be left. If its members still held list 110 while B was read, 100 to
    // 129 would be refused, and number 50 could still show 0312.
    EXPECT_EQ(std::memcmp(&onlyB, &CommittedBank, sizeof onlyB), 0);
    // Number 129 is the last of B's thirty members, the first to be refused if even one place were
    // still taken.
    EXPECT_EQ(FieldText(Committed(129).Usage), "110");
    EXPECT_EQ(UnpackPhoneNumber(Committed(50).PhoneNumber), "");
    EXPECT_TRUE(UsageListsMatchCommittedBank());

    // Reading the extension directory puts the lists right as well.
    ASSERT_TRUE(JoinUsageGroup(120, 42));
    m_name = "naisen.txt";
    // This file has no speed-dial lines, so the lists must be rebuilt from the usages in the bank.
    WriteFileBytes(File(), kExtensionColumns + "\r\n101,101,DESK,\r\n");
    ASSERT_EQ(Read(kRecordFileExtension), 0);
    EXPECT_TRUE(UsageListsMatchCommittedBank());
}

TEST_F(RecordFileTest, AThirtyFirstMemberWithinOneFileIsStillRefused) {
    // Entries the file has no line for keep their usage and their list places.
    ASSERT_TRUE(PutSpeedDial(9998, MakeRecord("1", "KEPT", "", "115")));
    std::string text = kSpeedDialColumns + "\r\n";
    // Numbers 0 to 27 join list 115, which makes 29 members with 9998. Numbers 28 to 30 get usage
    // 1 for now.
    for (int n = 0; n <= 30; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "%04d,0%d,N,,%s,05,2\r\n", n, n, n < 28 ? "115" : "1");
        text += line;
    }
    // Second lines for two numbers already read: 29 becomes the 30th member, and 30 would be the
    // 31st and is refused.
    text += "0029,7,,,115,01,0\r\n0030,8,,,115,01,0\r\n";
    WriteFileBytes(File(), text);
    ASSERT_EQ(Read(kRecordFileSpeedDial), 0);
    EXPECT_EQ(FieldText(Committed(9998).Usage), "115");
    EXPECT_EQ(FieldText(Committed(29).Usage), "115");
    // The 31st member of list 115: the entry as the load left it before that line.
    EXPECT_EQ(FieldText(Committed(30).Usage), "1");
    // The phone number is 030 from the first line and not 8 from the second, so the refused line
    // changed no field.
    EXPECT_EQ(UnpackPhoneNumber(Committed(30).PhoneNumber), "030");
    EXPECT_TRUE(UsageListsMatchCommittedBank());
}

TEST_F(RecordFileTest, MissingFolderIsCreated) {
    // Two levels are missing, so creating just the last folder would not be enough.
    m_folder = m_dir / "new" / "folder";
    m_name = "naisen.txt";
    ASSERT_EQ(Write(kRecordFileExtension), 0);
    std::string bytes = ReadFileBytes(m_dir / "new" / "folder" / "naisen.txt");
    // The bound keeps substr from throwing when the file is shorter than a header; the line count
    // then fails as an ordinary check.
    EXPECT_EQ(SplitLines(bytes.substr(std::min(bytes.size(), kFileHeaderSize))).size(), 37u);
}

TEST_F(RecordFileTest, FilesThatCannotBeCreatedOrOpenedGive30) {
    WriteFileBytes(m_dir / "plain", "x");
    m_folder = m_dir / "plain" / "sub";  // a folder cannot be made under a file
    EXPECT_EQ(Write(kRecordFileSpeedDial), kRecordFileFailed);
    m_folder = m_dir.Path();
    m_name = "missing.txt";
    EXPECT_EQ(Read(kRecordFileSpeedDial), kRecordFileFailed);
    // A folder that bears the file's name can be neither read nor replaced, and the failed write
    // must leave it in place.
    std::filesystem::create_directory(m_dir / "folder.txt");
    m_name = "folder.txt";
    EXPECT_EQ(Read(kRecordFileSpeedDial), kRecordFileFailed);
    EXPECT_EQ(Write(kRecordFileSpeedDial), kRecordFileFailed);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "folder.txt"));
}

TEST_F(RecordFileTest, FailedWriteLeavesThePreviousFileUnchanged) {
    WriteFileBytes(File(), "previous content");
    FillSampleBook();
    int result = 0;
    {
        // The shortest entry line has 16 bytes with its CR LF, so 10000 of them need at least
        // 160000 bytes and the write breaks off partway. The limit object lives only to the end of
        // this block, before the results are checked.
        FileSizeLimit limit(64 * 1024);  // far less than the speed-dial file
        ASSERT_TRUE(limit.Active());
        result = Write(kRecordFileSpeedDial);
    }
    EXPECT_EQ(result, kRecordFileFailed);
    EXPECT_EQ(ReadFileBytes(File()), "previous content");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        ++files;
    }
    // One file is the untouched old one; a second would be a partly written file left behind.
    EXPECT_EQ(files, 1u);
}

}  // namespace
