/*
 * Checks the dry run that tells a user which lines of a phone-book file a load would refuse or
 * alter. The tests build files in memory or on disk, run the check and compare its findings by
 * file line, entry number and a fragment of the text. The check must follow the rules of the real
 * load without touching the shared banks or usage lists. The last test goes through the load
 * itself, which reports the number of affected lines in a notice.
 */
#include "phonebook/load_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "phone_book_fixture.h"
#include "phonebook/column_lines.h"
#include "phonebook/local_files.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/text_encoding.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"

namespace {

// 13 bytes of time stamp, 177 blanks and the line end make the 192 bytes of a header record.
const std::string kHeader = std::string("202612140900,") + std::string(177, ' ') + "\r\n";

std::string SpeedDialCsv(const std::vector<std::string>& lines) {
    // The column line is kept as UTF-8 in the program and has to be CP932 in the file.
    std::string text = kHeader + Utf8ToCp932Lossy(kSpeedDialColumnLine) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string ExtensionCsv(const std::vector<std::string>& lines) {
    std::string text = kHeader + Utf8ToCp932Lossy(kExtensionColumnLine) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// One data line and what the check must say about it: a fragment of the one finding (UTF-8),
// or nothing for a line the load takes as it stands.
struct LineCase {
    std::string line;
    // The number the finding must carry, or -1 if the line has none that can be read; not looked
    // at when no finding is expected.
    int number;
    std::string finding;
};

using LoadCheckTest = PhoneBookTest;

// Each case's line must carry exactly its one finding (case i is on file line i + 3, after the
// header record and the column line), and a case without a finding none.
void ExpectOneFindingPerLine(const LoadCheckResult& result, const std::vector<LineCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int fileLine = static_cast<int>(i) + 3;
        std::vector<LoadFinding> found;
        for (const LoadFinding& f : result.findings) {
            // Findings are picked by file line because the number is not unique: 0013 occurs on
            // two lines of the speed-dial test, each with a finding of its own.
            if (f.line == fileLine) found.push_back(f);
        }
        SCOPED_TRACE(cases[i].line);
        if (cases[i].finding.empty()) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        // The message reads two elements only when there are two; with no finding at all it stays
        // empty instead of reading past the end.
        ASSERT_EQ(found.size(), 1u)
            << (found.size() < 2 ? "" : found[0].text + " / " + found[1].text);
        EXPECT_NE(found[0].text.find(cases[i].finding), std::string::npos) << found[0].text;
        EXPECT_EQ(found[0].number, cases[i].number);
    }
}

TEST_F(LoadCheckTest, EachKindOfSpeedDialFindingOnItsOwnLine) {
    // All lines go into one file, so they must not disturb each other: each has a phone number of
    // its own except 0008, which repeats that of 0000 with the same usage to be its duplicate. A
    // new case needs a number not used yet, or it gets a second finding.
    std::vector<LineCase> cases = {
        {"0000,0312345678,Clean,ABC,1,03,2", -1, ""},
        {"0001,03-1234-ABCD,Bad phone,,1,01,0", 1, "使えない文字があります"},
        {"0002,0311112222,Bad usage,,7,01,0", 2, "用途エラー"},
        {"0003,0311112223,Long name 12345678901234,,1,01,0", 3, "20バイトを超える"},
        {"0004,0311112224,Kanji reading,AB" + std::string("\xE0\x40", 2) + ",1,01,0", 4,
         "全角文字のところで終わり"},
        {"0005,0311112225,Refused reading,AB" + std::string("\x80", 1) + "C,1,01,0", 5,
         "ヨミガナは登録されず"},
        {"0006,0311112226,Utf8 " + std::string("山田") + ",,1,01,0", 6, "UTF-8で書かれて"},
        {"0007,0311112227,Broken " + std::string("\x81", 1) + ",,1,01,0", 7, "CP932で表せない"},
        {"0008,0312345678,Same as 0000,,1,01,0", 8, "重複"},
        {"0009,0311112229,Group 16,,1,16,0", 9, "01～15ではない"},
        {"0010,0311112230,Trunk 8,,1,01,8", 10, "0～6ではない"},
        {"0011,0311112231,Trunk 12,,1,01,12", 11, "1文字ではない"},
        {"0012,0311112232,List usage,,105,03,0", 12, "短縮G 01・外線G 0"},
        {"0013,0123456789012345678901234,Long phone,,1,01,0", 13, "24文字を超える"},
        {"0014,0311112234,Quote \"x\",,1,01,0", 14, "空白になります"},
        {"0015,0311112235,Usage 1015,,1015,01,0", 15, "3文字を超える"},
        {"X016,0311112236,No number,,1,01,0", -1, "先頭が短縮番号ではない"},
        {"0013,0311112237,Again 0013,,1,01,0", 13, "行目にもあります"},
        {"0016,0311112238,Tab\tEsc\x1B[2J,,1,01,0", 16, "「Tab^IEsc^[[2J」の制御文字と"},
    };
    std::vector<std::string> lines;
    for (const LineCase& c : cases) lines.push_back(c.line);
    const std::string text = SpeedDialCsv(lines);
    const LoadCheckResult result = CheckRecordText(text, text, kLocalFileSpeedDial);

    ASSERT_TRUE(result.readable);
    ExpectOneFindingPerLine(result, cases);
    // Only the first line is taken as it stands. The count is of lines, not of findings.
    EXPECT_EQ(result.affectedLines, static_cast<int>(cases.size()) - 1);
    // `check` prints the findings TAB-separated to a terminal: no control byte of a field.
    for (const LoadFinding& f : result.findings) {
        EXPECT_TRUE(std::none_of(f.text.begin(), f.text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20;
        })) << f.text;
    }
}

TEST_F(LoadCheckTest, ThirtyFirstMemberOfAUsageListIsRefused) {
    std::vector<std::string> lines;
    // Usage 110 names a list with room for 30 members. The numbers run from 0000 to 0030, and each
    // line has its own phone number, so that the full list is the only thing to report.
    for (int n = 0; n < 31; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "%04d,03%08d,Member,,110,01,0", n, n);
        lines.push_back(line);
    }
    const std::string text = SpeedDialCsv(lines);
    const LoadCheckResult result = CheckRecordText(text, text, kLocalFileSpeedDial);
    ASSERT_EQ(result.findings.size(), 1u);
    // The 31st data line stands after the header record and the column line: 31 + 2 = 33.
    EXPECT_EQ(result.findings[0].line, 33);
    EXPECT_EQ(result.findings[0].number, 30);
    EXPECT_NE(result.findings[0].text.find("31件目"), std::string::npos);
}

TEST_F(LoadCheckTest, DuplicatesOfAFullTableNameTheFirstNumberOfTheirPair) {
    // 0000-4999 hold distinct numbers, half with usage 1 and half with usage 2; 5000-9999 repeat
    // them, every third one with the other usage (no duplicate: the pair differs).
    std::vector<std::string> lines;
    for (int n = 0; n < 10000; ++n) {
        const int base = n % 5000;
        int usage = base % 2 == 0 ? 1 : 2;
        if (n >= 5000 && n % 3 == 0) usage = 3 - usage;
        char line[64];
        std::snprintf(line, sizeof line, "%04d,0%d,Entry,,%d,01,0", n, 3000000 + base, usage);
        lines.push_back(line);
    }
    const std::string text = SpeedDialCsv(lines);
    const LoadCheckResult result = CheckRecordText(text, text, kLocalFileSpeedDial);
    std::vector<int> expected;
    // Only the later entry of a pair is reported, so no number below 5000 is expected; 3333
    // numbers remain.
    for (int n = 5000; n < 10000; ++n) {
        if (n % 3 != 0) expected.push_back(n);
    }
    std::vector<int> found;
    for (const LoadFinding& f : result.findings) {
        ASSERT_NE(f.text.find("重複"), std::string::npos) << f.text;
        char first[16];
        // The partner lies exactly 5000 lower: a finding for 5003 has to name 0003.
        std::snprintf(first, sizeof first, "%04d", f.number - 5000);
        EXPECT_NE(f.text.find(std::string("短縮番号") + first + "と"), std::string::npos) << f.text;
        EXPECT_EQ(f.line, f.number + 3);
        found.push_back(f.number);
    }
    // The order is compared too: findings come in the order of the lines.
    EXPECT_EQ(found, expected);
}

TEST_F(LoadCheckTest, WholeFileFindings) {
    struct FileCase {
        std::string text;
        std::string finding;
    };
    // Each text upsets the load as a whole: a table that does not begin at 0000, lines that end in
    // LF alone, a line that begins with a blank, and a line after 9999.
    const std::vector<FileCase> cases = {
        {SpeedDialCsv({"0010,0311112222,Late start,,1,01,0"}), "1件も読み込まれません"},
        {kHeader + "column\n0000,0311112222,LF only,,1,01,0\n", "LFだけ"},
        {SpeedDialCsv(
             {"0000,031,A,,1,01,0", " 0001,032,Blank start,,1,01,0", "0002,033,Lost,,1,01,0"}),
         "空白で始まる行"},
        {SpeedDialCsv(
             {"0000,030,First,,1,01,0", "9999,031,Last,,1,01,0", "0005,032,After last,,1,01,0"}),
         "9999の後の行"},
    };
    for (const FileCase& c : cases) {
        const LoadCheckResult result = CheckRecordText(c.text, c.text, kLocalFileSpeedDial);
        // One finding stands for the whole trouble; the lines behind it must not each add their
        // own.
        ASSERT_EQ(result.findings.size(), 1u) << c.finding;
        EXPECT_NE(result.findings[0].text.find(c.finding), std::string::npos)
            << result.findings[0].text;
    }
}

TEST_F(LoadCheckTest, EachKindOfExtensionFinding) {
    // Lines may stop before the reading without a finding. 102 loses the x of its number, and 106
    // has a byte that makes the load refuse the reading. 200 lies in the range without slots,
    // whereas 320 has a slot but is not among the listed positions. 101 comes twice, and the
    // second line is the one reported.
    std::vector<LineCase> cases = {
        {"101,101,Clean,ABC", -1, ""},
        {"102,1x2,Dropped", 102, "除かれます"},
        {"103,12345,Too long", 103, "4文字を超える"},
        {"104,104,Name over 10", 104, "10バイトを超える"},
        {"105,105,Reading,ABCDEFGHIJKL", 105, "10バイトを超える"},
        {"106,106,Refused,A" + std::string("\xA0", 1), 106, "ヨミガナは登録されず"},
        {"200,200,Not kept", 200, "121～299"},
        {"320,320,Hidden", 320, "表示も保存もされません"},
        {"101,999,Again", 101, "行目にもあります"},
    };
    std::vector<std::string> lines;
    for (const LineCase& c : cases) lines.push_back(c.line);
    const std::string text = ExtensionCsv(lines);
    const LoadCheckResult result = CheckRecordText(text, text, kLocalFileExtension);
    ExpectOneFindingPerLine(result, cases);
}

TEST_F(LoadCheckTest, SavedFilesAreCleanAndTheModelIsUntouched) {
    TempDir dir;
    // The two entries differ in number, and one belongs to a usage list, so the check also has
    // list members to deal with.
    ASSERT_TRUE(PutSpeedDial(7, MakeRecord("0312345678", "Name", "YOMI", "110", "01", 0)));
    ASSERT_TRUE(PutSpeedDial(8, MakeRecord("0312345679", "Name2", "", "1", "04", 3)));
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(dir / "book.dat3", kLocalFileSpeedDial, ui), 1);
    ASSERT_EQ(SaveLocalFile(dir / "book.csv", kLocalFileSpeedDial, ui), 1);
    ASSERT_EQ(SaveLocalFile(dir / "ext.dat4", kLocalFileExtension, ui), 1);
    // Taken after the saves, so a later difference can only come from the checks.
    const PhoneBookBank before = CommittedBank;
    const auto listsBefore = UsageGroupList;

    for (const char* name : {"book.dat3", "book.csv"}) {
        const LoadCheckResult result = CheckLocalFile(dir / name, kLocalFileSpeedDial);
        EXPECT_TRUE(result.readable);
        // The text of the first finding is read only if the expectation fails, that is, when there
        // is one.
        EXPECT_TRUE(result.findings.empty()) << name << ": " << result.findings[0].text;
        // A saved file has a line for every number, empty entries included, so all of them count
        // as stored although only two were filled.
        EXPECT_EQ(result.storedLines, kSpeedDialCount);
    }
    const LoadCheckResult extension = CheckLocalFile(dir / "ext.dat4", kLocalFileExtension);
    EXPECT_TRUE(extension.findings.empty());
    // The 36 listed extension positions: 20 from 101, 12 from 301 and 4 from 601.
    EXPECT_EQ(extension.storedLines, 36);

    // The usage lists are compared as well as the bank, because checking an entry with usage 110
    // needs a member count that must not be kept in the real lists.
    EXPECT_EQ(std::memcmp(&before, &CommittedBank, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&listsBefore, &UsageGroupList, sizeof listsBefore), 0);
    // A missing file is told by this flag, not by a finding.
    EXPECT_FALSE(CheckLocalFile(dir / "missing.csv", kLocalFileSpeedDial).readable);
}

TEST_F(LoadCheckTest, DocumentFindingsNameTheLineOfTheDocument) {
    TempDir dir;
    CRecordingUiPort ui;
    ASSERT_EQ(SaveLocalFile(dir / "book.dat3", kLocalFileSpeedDial, ui), 1);
    std::string bytes = ReadFileBytes(dir / "book.dat3");
    // The row of an empty entry as the save writes it: usage 0, group 01 and trunk 0.
    const std::string old = "0003,,,,0,01,0,\r";
    const std::size_t at = bytes.find(old);
    // Without a match, replace would throw on the position npos; stopping here shows that the
    // saved row looks different.
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, old.size(), "0003,03-ABC,Bad,,1,01,0,\r");
    WriteFileBytes(dir / "book.dat3", bytes);

    const LoadCheckResult result = CheckLocalFile(dir / "book.dat3", kLocalFileSpeedDial);
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].line, 13);  // nine lines before the table, then 0000 on line 10
    EXPECT_EQ(result.findings[0].number, 3);
    // A printed finding begins with the line and the four-digit number, each followed by a tab:
    // eight characters here.
    EXPECT_EQ(FormatLoadFinding(result.findings[0], kLocalFileSpeedDial).substr(0, 8),
              "13\t0003\t");
}

}  // namespace

namespace {

TEST_F(LoadCheckTest, LoadSaysHowManyLinesItDidNotTakeAsTheyStand) {
    TempDir dir;
    const std::string text =
        SpeedDialCsv({"0000,0312345678,Clean,,1,01,0", "0001,03-ABC,Bad phone,,1,01,0",
                      "0002,0311112222,Bad usage,,7,01,0"});
    WriteFileBytes(dir / "book.csv", text);
    CRecordingUiPort ui;
    // The load still succeeds; lines it has to alter do not stop it.
    ASSERT_EQ(LoadLocalFile(dir / "book.csv", kLocalFileSpeedDial, ui), 1);
    ASSERT_EQ(ui.Messages().size(), 1u);
    const auto message = ui.Messages()[0];
    EXPECT_EQ(message.caption, kLoadNoticeCaption);
    EXPECT_EQ(message.style, MessageStyle::Information);
    // Entry 0001 has letters in its phone number and 0002 an invalid usage; 0000 is not counted.
    EXPECT_NE(message.text.find("2 行が"), std::string::npos) << message.text;
    // The command shows the bare file name, without the folder it was loaded from.
    EXPECT_NE(message.text.find("vornex-cli check --kind speed-dial book.csv"), std::string::npos);
    // The notice comes after the load: the lines are in the bank as the load stores them.
    EXPECT_EQ(FieldText(Committed(2).Usage), "1");

    // A second port begins with no messages, so the notice of the first load cannot be mistaken
    // for one of this load.
    CRecordingUiPort quiet;
    WriteFileBytes(dir / "clean.csv", SpeedDialCsv({"0000,0312345678,Clean,,1,01,0"}));
    ASSERT_EQ(LoadLocalFile(dir / "clean.csv", kLocalFileSpeedDial, quiet), 1);
    // A file whose lines are all taken as they stand is loaded without any notice.
    EXPECT_TRUE(quiet.Messages().empty());
}

}  // namespace
