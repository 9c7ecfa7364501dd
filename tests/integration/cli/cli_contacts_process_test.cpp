// vornex-cli import and export as processes: the report lines, the files written (or not), the
// rejects file and the exit status a script sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Each test writes small vCard or CSV files into its own temporary directory, runs the
// command-line tool as a child process through Cli, and checks the exit status, both output
// streams and the files left on disk. Tables are not parsed here: Dump runs the tool once more and
// its tab-separated text is compared, so these tests lean on the dump command too. Steps within a
// test build on one another, because a later run often reads the table an earlier run wrote.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Takes the arguments by value so that the program path can go in front of them. Wait comes before
// Out and Err, so the texts belong to a finished run.
CliRun Cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VORNEX_CLI_PATH);
    CChildProcess cli(arguments);
    const int status = cli.Wait();
    return {status, cli.Out(), cli.Err()};
}

// Binary mode keeps CR LF as given. The stream is a temporary, so it is flushed and closed by the
// end of the statement, before a child process opens the file.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An empty reading or number leaves its whole line out, which is how a card without a phone is
// made. Values go in unescaped, so a test can pass the vCard escape for a line break as a
// backslash and an n.
std::string Card(const std::string& fn, const std::string& tel, const std::string& reading = "") {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + fn + "\r\n";
    if (!reading.empty()) card += "X-PHONETIC-LAST-NAME:" + reading + "\r\n";
    if (!tel.empty()) card += "TEL;TYPE=WORK:" + tel + "\r\n";
    return card + "END:VCARD\r\n";
}

class CliContactsTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    TempDir m_dir;
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Drops the status and the error text: a dump that fails shows up as text that differs from
    // what the test expects.
    std::string Dump(const std::string& file) const {
        return Cli({"dump", "--kind", "speed-dial", file}).out;
    }
};

TEST_F(CliContactsTest, ImportsReportsEachRecordAndWritesTheRefusedOnes) {
    WriteFile(m_dir / "book.vcf", Card("山田 太郎", "+81 3-1234-5678", "やまだ") +
                                      Card("No Number", "") + Card("佐藤", "(03) 2222.3333"));
    const std::vector<std::string> import = {"import",        "--from",    Path("book.vcf"),
                                             "--into",        "0100-0199", "--out",
                                             Path("out.csv"), "--rejects", Path("rejects.csv")};
    // The refused second card uses up no number: the third record gets 0101, not 0102. The report
    // still counts it, so the leading figures follow the cards in the source.
    const std::string expected =
        "1 山田 太郎: imported at 0100\n2 No Number: refused (no phone number)\n"
        "3 佐藤: imported at 0101\n";

    // The dry run must come before the real one: that nothing was written can only be seen while
    // neither file exists yet.
    std::vector<std::string> dryRun = import;
    dryRun.push_back("--dry-run");
    CliRun run = Cli(dryRun);
    // One refused record is enough for status 1, even though the other two are imported, and the
    // dry run gives the same status as the real run.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_FALSE(std::filesystem::exists(Path("out.csv")));
    EXPECT_FALSE(std::filesystem::exists(Path("rejects.csv")));

    run = Cli(import);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("2 imported, 0 updated, 0 skipped, 1 refused"), std::string::npos);
    EXPECT_NE(run.err.find("book.vcf: read as UTF-8"), std::string::npos) << run.err;
    // The country code +81 turns into a leading 0 and hyphens stay, while brackets, blanks and
    // dots go: (03) 2222.3333 becomes 0322223333. The hiragana reading is stored as half-width
    // katakana, where the voiced last syllable takes two characters.
    EXPECT_EQ(
        Dump(Path("out.csv")),
        "0100\t03-1234-5678\t山田 太郎\tﾔﾏﾀﾞ\t1\t01\t0\n0101\t0322223333\t佐藤\t\t1\t01\t0\n");
    // The file starts with the UTF-8 byte order mark and ends its lines with CR LF. The row has
    // the name, three empty fields and the reason, matching the five headings.
    EXPECT_EQ(ReadFileBytes(Path("rejects.csv")),
              "\xEF\xBB\xBFName,Yomi Name,Phone 1 - Type,Phone 1 - Value,理由\r\n"
              "No Number,,,,no phone number\r\n");
}

TEST_F(CliContactsTest, DuplicatesAreSkippedOrWithUpdateRenamed) {
    WriteFile(m_dir / "first.vcf", Card("Old", "0311112222"));
    ASSERT_EQ(Cli({"import", "--from", Path("first.vcf"), "--into", "0100-0199", "--out",
                   Path("book.csv")})
                  .status,
              0);
    // New has the phone number of Old but another name, so the match has to come from the number.
    WriteFile(m_dir / "again.vcf", Card("New", "0311112222", "あ") + Card("Other", "0399998888"));
    // The range leaves out 0100, so an entry reported at 0100 can only be the old one. Writing to
    // again.csv leaves book.csv as it was, so the run with --update starts from the same table.
    const std::vector<std::string> again = {"import",    "--speed-dial",    Path("book.csv"),
                                            "--from",    Path("again.vcf"), "--into",
                                            "0200-0299", "--out",           Path("again.csv")};
    CliRun run = Cli(again);
    // Unlike a refused record, a skipped duplicate leaves the status at 0.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 New: skipped (duplicate of 0100)\n2 Other: imported at 0200\n");

    std::vector<std::string> update = again;
    update.push_back("--update");
    run = Cli(update);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 New: updated 0100\n2 Other: imported at 0200\n");
    // The updated entry keeps its place and phone number and takes the new name and reading. The
    // file already existed from the run before, so this also shows that an earlier output is
    // replaced.
    EXPECT_EQ(Dump(Path("again.csv")),
              "0100\t0311112222\tNew\tｱ\t1\t01\t0\n0200\t0399998888\tOther\t\t1\t01\t0\n");
}

TEST_F(CliContactsTest, TooFewFreeNumbersWritesNothingAndExitsTwo) {
    // Three records for the two numbers 0100 and 0101. The first two would fit, yet no table may
    // be written at all.
    WriteFile(m_dir / "book.csv", "Name,Phone\r\nA,01\r\nB,02\r\nC,03\r\n");
    const CliRun run = Cli(
        {"import", "--from", Path("book.csv"), "--into", "0100-0101", "--out", Path("out.csv")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("too few free numbers in 0100-0101: 3 needed, 2 free"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("out.csv")));
}

TEST_F(CliContactsTest, CommandLinesThatCannotRunExitTwo) {
    WriteFile(m_dir / "book.csv", "Name,Phone\r\nA,01\r\n");
    // Among the faults are a missing --into, a range that runs backwards, files that do not exist
    // and an option nobody knows. Every case that names an output names the same o.csv, so one
    // check after the loop covers them all.
    const std::vector<std::string> cases[] = {
        {"import", "--from", Path("book.csv"), "--out", Path("o.csv")},
        {"import", "--from", Path("book.csv"), "--into", "5-1", "--out", Path("o.csv")},
        {"import", "--from", Path("missing.vcf"), "--into", "1-2", "--out", Path("o.csv")},
        {"import", "--from", Path("book.csv"), "--into", "1-2", "--out", Path("o.csv"),
         "--encoding", "EBCDIC"},
        {"import", "--from", Path("book.csv"), "--into", "1-2", "--out", Path("o.csv"), "--usage",
         "7"},
        {"import", "--from", Path("book.csv"), "--into", "1-2", "--out", Path("o.csv"),
         "--speed-dial", Path("missing.csv")},
        {"import", "--bogus"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments.back() << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(Path("o.csv")));
}

TEST_F(CliContactsTest, WhatIsExportedImportsBackEqual) {
    // Picks values that are easily lost on the way: a name with a comma in quotes, an empty
    // reading, and a number with a star, a hash and a letter.
    WriteFile(m_dir / "book.csv",
              "氏名,フリガナ,電話番号\r\n山田 太郎,やまだ たろう,+81 3 1234 5678\r\n"
              "\"ACME, Inc.\",,0120-000-111\r\n佐藤,サトウ,*72#P1\r\n");
    ASSERT_EQ(Cli({"import", "--from", Path("book.csv"), "--into", "0300-0399", "--out",
                   Path("table.dat3")})
                  .status,
              0);
    // The reference is the dump of the imported table, not the source text, because importing
    // already rewrites numbers and readings.
    const std::string original = Dump(Path("table.dat3"));
    // Without this count, two empty dumps would compare as equal.
    ASSERT_EQ(std::count(original.begin(), original.end(), '\n'), 3);
    for (const std::string format : {"vcard", "csv"}) {
        SCOPED_TRACE(format);
        const std::string exported = Path("export." + std::string(format == "csv" ? "csv" : "vcf"));
        const CliRun run = Cli({"export", "--speed-dial", Path("table.dat3"), "--format", format,
                                "--out", exported, "--range", "0000-9999"});
        ASSERT_EQ(run.status, 0) << run.err;
        // Imports into the same range without an existing table, so the entries should get their
        // old numbers again; the dump contains those numbers and would differ otherwise.
        ASSERT_EQ(
            Cli({"import", "--from", exported, "--into", "0300-0399", "--out", Path("back.dat3")})
                .status,
            0);
        EXPECT_EQ(Dump(Path("back.dat3")), original);
    }
}

// Line feed and tab are let through because they separate lines and fields in the output. The cast
// matters where char is signed: a UTF-8 byte such as 0xE5 would be -27 and count as below 0x20.
bool HasControlByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F;
    });
}

TEST_F(CliContactsTest, LineBreaksAndControlBytesNeverReachAnEntryTheFileOrTheTerminal) {
    WriteFile(m_dir / "five.csv", "Name,Phone\r\nFive,05\r\n");
    // Brings in the breaks in three ways: the escape of vCard 3.0, quoted-printable in 2.1, and
    // raw control bytes. Each is followed by 0005, so a break that got through would start a line
    // that looks like the existing entry 0005.
    WriteFile(m_dir / "lf.vcf",
              Card("x\\n0005", "0101") +
                  "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:y=0D=0A0005\r\n"
                  "TEL:0102\r\nEND:VCARD\r\n" +
                  Card("\x07\x1B[2Jz\t0005", "0103"));
    WriteFile(m_dir / "lf.csv", "Name,Phone\r\n\"w\r\n0005\",0104\r\n");
    for (const char* table : {"book.dat3", "book.csv"}) {
        SCOPED_TRACE(table);
        ASSERT_EQ(
            Cli({"import", "--from", Path("five.csv"), "--into", "0005", "--out", Path(table)})
                .status,
            0);
        for (const char* from : {"lf.vcf", "lf.csv"}) {
            // An output is never an input: each import writes a new table beside the old.
            const std::string next = Path(std::string("next-") + table);
            const CliRun run = Cli({"import", "--speed-dial", Path(table), "--from", Path(from),
                                    "--into", "0100-0199", "--out", next});
            // Runs before the checks and replaces the old table, so the second source is added to
            // the result of the first. If the import wrote nothing, rename throws and the test
            // ends here.
            std::filesystem::rename(next, Path(table));
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_FALSE(HasControlByte(run.out)) << run.out;
            EXPECT_NE(run.out.find("control characters of the name became blanks"),
                      std::string::npos)
                << run.out;
        }
        const std::string dump = Dump(Path(table));
        EXPECT_FALSE(HasControlByte(dump)) << dump;
        // Each control character becomes one blank: the single line feed gives "x 0005", CR LF
        // gives two blanks after y. Of the escape sequence only the ESC byte is replaced; its
        // printable rest stays in the name.
        EXPECT_EQ(dump,
                  "0005\t05\tFive\t\t1\t01\t0\n"
                  "0100\t0101\tx 0005\t\t1\t01\t0\n"
                  "0101\t0102\ty  0005\t\t1\t01\t0\n"
                  "0102\t0103\t  [2Jz 0005\t\t1\t01\t0\n"
                  "0103\t0104\tw  0005\t\t1\t01\t0\n");
        const CliRun found = Cli({"find", "--speed-dial", Path(table), "0005"});
        EXPECT_FALSE(HasControlByte(found.out)) << found.out;
    }
}

TEST_F(CliContactsTest, AnOutputThatIsAnInputOrAnotherOutputIsRefusedAndNothingWritten) {
    WriteFile(m_dir / "book.csv", "Name,Phone\r\nA,01\r\n");
    ASSERT_EQ(
        Cli({"import", "--from", Path("book.csv"), "--into", "0005", "--out", Path("table.csv")})
            .status,
        0);
    std::filesystem::create_symlink(Path("table.csv"), Path("link.csv"));
    WriteFile(m_dir / "new.vcf", Card("B", "02"));
    // Both inputs are kept as bytes, so that even a rewrite with equal contents but another layout
    // would be noticed.
    const std::string table = ReadFileBytes(Path("table.csv"));
    const std::string from = ReadFileBytes(Path("new.vcf"));
    const std::vector<std::string> base = {"import",   "--speed-dial",  Path("table.csv"),
                                           "--from",   Path("new.vcf"), "--into",
                                           "0100-0199"};
    struct Case {
        std::vector<std::string> extra;
        // Either the option at fault or the input it collides with, depending on the case.
        std::string named;  // what the message says
    };
    const Case cases[] = {
        {{"--out", Path("table.csv"), "--rejects", Path("table.csv")}, "--out"},
        {{"--out", Path("o.csv"), "--rejects", Path("table.csv")}, "--rejects"},
        {{"--out", Path("link.csv")}, "--speed-dial"},
        {{"--out", m_dir.Path().string() + "/./sub/../table.csv"}, "--speed-dial"},
        {{"--out", Path("o.csv"), "--rejects", Path("new.vcf")}, "--from"},
        {{"--out", Path("o.csv"), "--rejects", Path("o.csv")}, "--out " + Path("o.csv")},
    };
    // The path through sub/.. only leads to table.csv if sub exists, so the directory must be
    // there before the loop.
    std::filesystem::create_directory(Path("sub"));
    for (const Case& c : cases) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(c.extra.back());
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("is the same file as"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(Path("table.csv")), table);
        EXPECT_EQ(ReadFileBytes(Path("new.vcf")), from);
        // Holds also where only --rejects is at fault and --out by itself would have been fine.
        EXPECT_FALSE(std::filesystem::exists(Path("o.csv")));
    }
    // The message repeats the path as it was given, so the link appears under its own name and not
    // that of its target.
    for (const std::string& out : {Path("table.csv"), Path("link.csv")}) {
        const CliRun run =
            Cli({"export", "--speed-dial", Path("table.csv"), "--format", "vcard", "--out", out});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("--out " + out + " is the same file as --speed-dial"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFileBytes(Path("table.csv")), table);
    }
}

}  // namespace
