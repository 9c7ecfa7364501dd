/*
 * Runs the vornex-cli commands inside the test process and compares status, standard output and
 * standard error with what a user should see. Most tests write a book with SaveSampleBook or by
 * hand into a TempDir, pass it to RunInProcess and look at the streams and at the files left
 * behind. Exit statuses differ by command: convert and dump fail with 1, while check keeps 1 for
 * findings and uses 2 when it cannot read its file, as the fleet commands do for a refused command
 * line. The last tests cover the UI port that turns message boxes into lines of text.
 */
#include "cli/cli_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_arguments.h"
#include "cli/console_ui_port.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/local_files.h"
#include "phonebook/speed_dial.h"
#include "support/fake_clock.h"
#include "support/recording_ui_port.h"
#include "support/temp_dir.h"
#include "unit/phonebook/phone_book_fixture.h"

namespace {

const std::filesystem::path kFixtures = VORNEX_FIXTURES_DIR;
// Three double-byte characters in six CP932 bytes. Books are filled with these bytes while the
// dumps are compared with UTF-8 text, so each use also tests the conversion.
const std::string kSpecialCp932 = "\x87\x40\x87\x8A\x81\x60";  // ①㈱～

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Gives the command string streams in place of the console, so both outputs can be compared byte
// for byte and apart from each other.
CliRun RunInProcess(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    int status = RunVornexCli(arguments, out, err);
    return {status, out.str(), err.str()};
}

// Saves a phone book of the kind the way the phone book menu does, from a fresh start-up model.
void SaveSampleBook(const std::filesystem::path& path, int kind) {
    // The Put functions take no book argument, they change one shared model. Without this reset,
    // entries of an earlier call would end up in the next saved file.
    SetStartUpPhoneBook();
    if (kind == kLocalFileSpeedDial) {
        // Fills every 37th entry and leaves those between blank. Entry 37 gets the number "03" +
        // "37" = "0337" and, being odd, usage "1", which is the line the dump test looks for.
        for (int n = 0; n < kSpeedDialCount; n += 37) {
            // The escape in "\xB1YO" ends at Y, which is no hex digit, so it is one half-width
            // kana byte followed by "YO".
            ASSERT_TRUE(PutSpeedDial(n, MakeRecord("03" + std::to_string(n), kSpecialCp932 + "N",
                                                   "\xB1YO", n % 2 ? "1" : "2", "04", 5)));
        }
    } else {
        ASSERT_TRUE(PutExtension(301, MakeRecord("2301", kSpecialCp932, "NA", "", "", 0)));
        ASSERT_TRUE(PutExtension(604, MakeRecord("*9", "Last", "", "", "", 0)));
    }
    CRecordingUiPort ui;
    FakeClock clock;
    // The last argument stands in for the free-space query and reports 1 GiB (1 << 30), so the
    // result does not depend on the disk of the test machine. SaveLocalFile returns 1 on success.
    ASSERT_EQ(SaveLocalFile(path, kind, ui, clock,
                            [](const std::filesystem::path&) { return std::uint64_t{1} << 30; }),
              1);
}

TEST(CliCommands, DocumentAndCsvGiveTheSameDump) {
    struct Case {
        const char* kind;
        int fileKind;
        const char* document;
        const char* expectedLine;
        std::size_t lines;
    };
    // The speed-dial dump has one line per filled entry: 0, 37, 74 up to 9990 make 271, so blank
    // entries are left out. The extension dump has 36 lines although the sample sets only two
    // extensions, so it is not limited to those.
    const Case cases[] = {
        {"speed-dial", kLocalFileSpeedDial, "book.dat3", "0037\t0337\t①㈱～N\tｱYO\t1\t04\t5\n",
         271},
        {"extension", kLocalFileExtension, "ext.dat4", "301\t2301\t①㈱～\tNA\n", 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir dir;
        const std::string document = (dir / c.document).string();
        const std::string csv = (dir / "copy.csv").string();
        // Puts "again" before the name, which keeps the document's extension, so the second
        // convert goes from .csv back to the document format.
        const std::string again = (dir / (std::string("again") + c.document)).string();
        SaveSampleBook(document, c.fileKind);

        CliRun fromDocument = RunInProcess({"dump", "--kind", c.kind, document});
        ASSERT_EQ(fromDocument.status, 0) << fromDocument.err;
        EXPECT_EQ(fromDocument.err, "");
        EXPECT_NE(fromDocument.out.find(c.expectedLine), std::string::npos) << fromDocument.out;
        EXPECT_EQ(static_cast<std::size_t>(
                      std::count(fromDocument.out.begin(), fromDocument.out.end(), '\n')),
                  c.lines);

        CliRun convert = RunInProcess({"convert", "--kind", c.kind, document, csv});
        ASSERT_EQ(convert.status, 0) << convert.err;
        // A successful convert is silent on both streams.
        EXPECT_EQ(convert.out + convert.err, "");
        CliRun fromCsv = RunInProcess({"dump", "--kind", c.kind, csv});
        ASSERT_EQ(fromCsv.status, 0) << fromCsv.err;
        EXPECT_EQ(fromCsv.out, fromDocument.out);

        ASSERT_EQ(RunInProcess({"convert", "--kind", c.kind, csv, again}).status, 0);
        // Closes the round trip: document to .csv to document must lose nothing that a dump shows.
        EXPECT_EQ(RunInProcess({"dump", "--kind", c.kind, again}).out, fromDocument.out);
    }
}

// The expected dump of the fixture, used both for the document itself and for the .csv converted
// from it. The "&" must come out as a plain character in both.
const std::string kAmpersandDump =
    "0000\t0312345678\t①㈱～&Co\tｱｲ\t2\t07\t3\n"
    "0002\t*9#P-M\tR&D\t\t105\t01\t0\n"
    "0003\t0451112222\tPlain\tYOMI\t1\t15\t6\n";

// The fixture's "&" makes it invalid XML: the plain-text reading gives the same entries, and
// the .csv made from it dumps the same.
TEST(CliCommands, InvalidXmlDocumentDumpsAndConverts) {
    const std::string fixture = (kFixtures / "speed_dial_ampersand.dat3").string();
    CliRun dump = RunInProcess({"dump", "--kind", "speed-dial", fixture});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, kAmpersandDump);

    TempDir dir;
    const std::string csv = (dir / "amp.csv").string();
    ASSERT_EQ(RunInProcess({"convert", "--kind", "speed-dial", fixture, csv}).status, 0);
    EXPECT_EQ(RunInProcess({"dump", "--kind", "speed-dial", csv}).out, kAmpersandDump);
    // The annotation of the document's header went into the .csv header.
    EXPECT_EQ(ReadFileBytes(csv).substr(12, 12), ",MAIN-UNIT-7");
}

TEST(CliCommands, HistoryDumpPrintsTheCsvColumnsOfEveryRecord) {
    CliRun run = RunInProcess({"history-dump", (kFixtures / "call_history.csv").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each record has 16 columns and an empty one keeps its tab, so columns stay aligned for a
    // script. The item numbers 1, 2, 4 show that records keep their own number and are not counted
    // anew.
    EXPECT_EQ(run.out,
              "1\t2026/12/14\t09:05:30\t09:05:40\t201\t①㈱～\t1\t301\t1\t\t302\t2\t09:07:00\t"
              "00:01:20\t03\t01\n"
              "2\t2026/12/14\t10:00:00\t10:00:20\t202\tDesk\t2\t303\t0\t\t\t\t10:00:20\t00:00:00\t"
              "\t\n"
              "4\t2026/12/15\t11:11:11\t11:11:12\t2030\tLongerThan\t1\t304\t0\t\t\t\t11:11:12\t"
              "00:00:00\t15\t9\n");
}

TEST(CliCommands, FailuresGiveTheToolsMessagesAndStatusOne) {
    TempDir dir;
    // A document with a <systan> block but no <USER> block; nothing can be loaded from it.
    WriteFileBytes(dir / "nouser.dat3", "<root>\r\n<systan>\r\n0000,1,,,1,01,0\r</systan>\r\n");
    const std::string missing = (dir / "missing.dat3").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // Load failures of dump and convert print two lines, the message box text and then the file
    // that gave nothing, while history-dump prints only the first. Command-line errors add a hint
    // that names the command once it is known: "convert a" points to "convert --help",
    // "frobnicate" to the general help.
    const Case cases[] = {
        {{"dump", "--kind", "speed-dial", missing},
         "vornex-cli: ファイルの確認: ファイルが見つかりません。再度ファイルを選択して下さい。\n"
         "vornex-cli: nothing loaded from " +
             missing + "\n"},
        {{"history-dump", (dir / "missing.csv").string()},
         "vornex-cli: ファイルの確認: ファイルが見つかりません。再度ファイルを選択して下さい。\n"},
        {{"dump", "--kind", "speed-dial", dir.Path().string()},
         "vornex-cli: オープンエラー: ファイルが読み込めません。 "
         "他のアプリケーションで使用していないか、確認して下さい。\n"
         "vornex-cli: nothing loaded from " +
             dir.Path().string() + "\n"},
        {{"convert", "--kind", "speed-dial", (dir / "nouser.dat3").string(), "x.csv"},
         "vornex-cli: エラー: ファイルデータ取得エラー発生\n"
         "vornex-cli: nothing loaded from " +
             (dir / "nouser.dat3").string() + "\n"},
        {{"frobnicate"},
         "vornex-cli: unknown command 'frobnicate'\nRun 'vornex-cli --help' for "
         "help.\n"},
        {{"convert", "a"},
         "vornex-cli: convert needs --kind speed-dial or --kind extension\n"
         "Run 'vornex-cli convert --help' for help.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        CliRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // "x.csv" is relative, so a convert that wrongly created OUT would have left it in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("x.csv"));
}

// Files a careless user may name that hold no table of the kind: convert and dump end with
// status 1 and name the file, and OUT keeps what it held.
TEST(CliCommands, SourcesThatLoadNothingLeaveOutUntouched) {
    TempDir dir;
    SaveSampleBook(dir / "book.csv", kLocalFileSpeedDial);
    SaveSampleBook(dir / "ext.dat4", kLocalFileExtension);
    std::string lf = ReadFileBytes(dir / "book.csv");
    // Erases the CR of each CRLF pair until none is left, which turns the file into one with bare
    // LF line ends.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    const std::string csv = ReadFileBytes(dir / "book.csv");
    // Keeps the header lines up to the line end before row 0000 and goes on at row 0037, so the
    // table no longer starts at entry 0000.
    const std::string from0010 =
        csv.substr(0, csv.find("\r\n0000,") + 2) + csv.substr(csv.find("\r\n0037,") + 2);
    WriteFileBytes(dir / "empty.csv", "");
    WriteFileBytes(dir / "empty.dat3", "");
    // The length is given because the first byte is NUL; built from the literal alone the string
    // would be empty.
    WriteFileBytes(dir / "binary.dat3", std::string("\x00\xff\x81\r\n<USER>\x00", 10));
    WriteFileBytes(dir / "lf.csv", lf);
    // Replaces only the first line, so the rows are intact and the header alone makes the file
    // unusable.
    WriteFileBytes(dir / "header.csv", "no header\r\n" + csv.substr(csv.find("\r\n") + 2));
    WriteFileBytes(dir / "from0037.csv", from0010);
    // The last source is a valid book of the other kind: an extension document must not pass as
    // speed-dial data.
    for (const char* source : {"empty.csv", "empty.dat3", "binary.dat3", "lf.csv", "header.csv",
                               "from0037.csv", "ext.dat4"}) {
        SCOPED_TRACE(source);
        const std::string in = (dir / source).string();
        const std::string out = (dir / "out.csv").string();
        // Written anew in each round, so the check below sees what this source did to OUT and not
        // what an earlier one did.
        WriteFileBytes(out, "the user's earlier file");
        CliRun convert = RunInProcess({"convert", "--kind", "speed-dial", in, out});
        EXPECT_EQ(convert.status, 1);
        EXPECT_NE(convert.err.find("nothing loaded from " + in + "\n"), std::string::npos)
            << convert.err;
        EXPECT_EQ(ReadFileBytes(out), "the user's earlier file");
        CliRun dump = RunInProcess({"dump", "--kind", "speed-dial", in});
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(dump.out, "");
    }
}

// OUT that is a symbolic link is written through; OUT or IN that is no regular file is refused
// and left as it was (IN is not even opened, so a FIFO cannot keep the command waiting).
TEST(CliCommands, ConvertTreatsNamedFilesWithCare) {
    TempDir dir;
    TempDir elsewhere;
    SaveSampleBook(dir / "book.dat3", kLocalFileSpeedDial);
    const std::string book = (dir / "book.dat3").string();
    WriteFileBytes(elsewhere / "real.csv", "earlier");
    // The link leads into another directory. A save that replaced the name instead of writing
    // through it would leave a regular file here and "earlier" in real.csv.
    std::filesystem::create_symlink(elsewhere / "real.csv", dir / "link.csv");
    CliRun linked =
        RunInProcess({"convert", "--kind", "speed-dial", book, (dir / "link.csv").string()});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.csv"));
    EXPECT_NE(ReadFileBytes(elsewhere / "real.csv").find("0037,0337,"), std::string::npos);

    ASSERT_EQ(mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
    std::vector<std::string> specials = {"fifo.csv"};
    // A device node of its own (never one of the system's), where the system lets us make one.
    if (mknod((dir / "null.csv").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        // Making a device node usually needs privileges, so in an ordinary run the FIFO is the
        // only special file tried.
        specials.push_back("null.csv");
    }
    for (const std::string& special : specials) {
        SCOPED_TRACE(special);
        const std::string path = (dir / special).string();
        CliRun out = RunInProcess({"convert", "--kind", "speed-dial", book, path});
        EXPECT_EQ(out.status, 1);
        EXPECT_NE(out.err.find("保存先が通常のファイルではありません。"), std::string::npos)
            << out.err;
        CliRun in =
            RunInProcess({"convert", "--kind", "speed-dial", path, (dir / "x.csv").string()});
        EXPECT_EQ(in.status, 1);
        EXPECT_NE(in.err.find("nothing loaded from " + path), std::string::npos) << in.err;
        // Covers both directions at once: the path was OUT in the first run and IN in the second,
        // and must still be the special file.
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.csv"));
}

TEST(CliCommands, SaveFailureOfConvert) {
    TempDir dir;
    SaveSampleBook(dir / "ext.dat4", kLocalFileExtension);
    // The book loads, so the save is the only step that can fail: the parent folders of OUT do not
    // exist. Thus only the save message appears, without a "nothing loaded" line.
    CliRun run = RunInProcess({"convert", "--kind", "extension", (dir / "ext.dat4").string(),
                               (dir / "no" / "folder" / "x.dat4").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vornex-cli: エラー: ファイルデータ保存エラー発生\n");
}

TEST(CliCommands, CheckExitsZeroOneOrTwo) {
    TempDir dir;
    SaveSampleBook(dir / "clean.dat3", kLocalFileSpeedDial);
    CliRun clean = RunInProcess({"check", "--kind", "speed-dial", (dir / "clean.dat3").string()});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    std::string bytes = ReadFileBytes(dir / "clean.dat3");
    // The sample fills multiples of 37 only, so entry 0001 is a blank record. Records inside the
    // document end in a bare CR.
    const std::size_t at = bytes.find("0001,,,,0,01,0,\r");
    ASSERT_NE(at, std::string::npos);
    // Only the four digits are replaced. The new text is a whole 0001 record with usage 9 plus the
    // start of a 0002 record, which takes over the blank fields left from the old 0001.
    bytes.replace(at, 4, "0001,0311112222,Usage,,9,01,0,\r0002");
    WriteFileBytes(dir / "findings.dat3", bytes);
    CliRun findings =
        RunInProcess({"check", "--kind", "speed-dial", (dir / "findings.dat3").string()});
    EXPECT_EQ(findings.status, 1) << findings.err;
    EXPECT_NE(findings.out.find("11\t0001\t用途「9」は不正です"), std::string::npos)
        << findings.out;

    CliRun missing =
        RunInProcess({"check", "--kind", "extension", (dir / "missing.dat4").string()});
    // A file that cannot be read gives 2, so a script can tell it from a book with findings, which
    // gives 1.
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("missing.dat4"), std::string::npos);

    // A FIFO is not opened (the check would wait for a writer for ever).
    ASSERT_EQ(mkfifo((dir / "fifo.dat3").c_str(), 0600), 0);
    CliRun fifo = RunInProcess({"check", "--kind", "speed-dial", (dir / "fifo.dat3").string()});
    EXPECT_EQ(fifo.status, 2);
    EXPECT_NE(fifo.err.find("fifo.dat3"), std::string::npos) << fifo.err;
}

TEST(CliCommands, HelpGoesToStandardOutput) {
    for (const char* topic : {"", "convert", "dump", "history-dump"}) {
        std::vector<std::string> arguments{"--help"};
        // An empty topic asks for the overall help with --help alone; otherwise the option follows
        // the command name.
        if (*topic) arguments = {topic, "--help"};
        CliRun run = RunInProcess(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, CliHelpText(topic));
        EXPECT_EQ(run.err, "");
    }
}

// The console has nobody to answer, so questions get the cautious reply, Cancel or No, and the
// other styles get Ok. Warning and Error count as failures, Information and questions do not,
// hence 1 after the first two boxes and 2 at the end.
TEST(ConsoleUiPort, PrintsOneLinePerMessageAndCountsFailures) {
    std::ostringstream err;
    CConsoleUiPort ui(err);
    EXPECT_EQ(ui.MessageBox(0, "\n空き容量が不足しています。\n", "エラー", MessageStyle::Warning),
              MessageResult::Ok);
    EXPECT_EQ(ui.MessageBox(0, "done", "読込の終了", MessageStyle::Information), MessageResult::Ok);
    EXPECT_EQ(ui.FailureCount(), 1);
    // Line breaks and runs of blanks fold into one space and the ends are trimmed, so "a\r\n\r\n
    // b " prints as "a b" and each message stays on one line.
    EXPECT_EQ(ui.MessageBox(0, "a\r\n\r\n  b ", "確認", MessageStyle::QuestionOkCancel),
              MessageResult::Cancel);
    EXPECT_EQ(ui.MessageBox(0, "q", "確認", MessageStyle::QuestionYesNo), MessageResult::No);
    EXPECT_EQ(ui.MessageBox(0, "x", "エラー", MessageStyle::Error), MessageResult::Ok);
    EXPECT_EQ(ui.FailureCount(), 2);
    EXPECT_EQ(err.str(),
              "vornex-cli: エラー: 空き容量が不足しています。\n"
              "vornex-cli: 読込の終了: done\n"
              "vornex-cli: 確認: a b\n"
              "vornex-cli: 確認: q\n"
              "vornex-cli: エラー: x\n");
    // There are no windows on a console: a lookup gives 0 and a post reports false, even for the
    // caption of the progress window.
    EXPECT_EQ(ui.FindWindow(kFileProgressCaption), 0u);
    EXPECT_FALSE(ui.PostMessage(1, WM_PRG_STEP, 0));
}

}  // namespace

namespace {

// The fleet commands' command lines: a wrong one is exit 2 with a hint, help is exit 0, and
// sites check reads the file it is given.
TEST(CliCommands, FleetCommandLinesAreCheckedBeforeAnythingRuns) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* text;
    };
    TempDir dir;
    // The site takes its password from the environment variable VX_NONE_SET. The cases below rely
    // on that variable being unset where the tests run.
    WriteFileBytes(
        dir / "sites.toml",
        "[[site]]\nname = \"a\"\nhost = \"127.0.0.2\"\npassword_env = \"VX_NONE_SET\"\n");
    const std::string sites = (dir / "sites.toml").string();
    // The rows get further step by step: missing options, a --jobs value below the range, an
    // unknown option, then a complete command line that is refused only for the site's unset
    // password variable.
    for (const Case& c : {
             Case{{"backup"}, 2, "backup needs --sites FILE and --to DIR"},
             Case{{"backup", "--sites", sites}, 2, "backup needs --sites FILE and --to DIR"},
             Case{{"backup", "--sites", sites, "--to", (dir / "b").string(), "--jobs", "0"},
                  2,
                  "--jobs takes a number from 1 to 64"},
             Case{{"backup", "--sites", sites, "--to", (dir / "b").string(), "--frobnicate"},
                  2,
                  "unknown option '--frobnicate'"},
             Case{{"backup", "--sites", sites, "--to", (dir / "b").string()},
                  2,
                  "site 'a': VX_NONE_SET: not set"},
             Case{{"backup", "--help"}, 0, "Usage: vornex-cli backup --sites FILE --to DIR"},
             Case{{"sites"}, 2, "sites takes 'check FILE'"},
             Case{{"sites", "check", sites}, 2, "sites.toml:1: site 'a': VX_NONE_SET: not set"},
             Case{{"sites", "--help"}, 0, "Usage: vornex-cli sites check FILE"},
         }) {
        const CliRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.size() << run.err;
        // Help goes to standard output and errors to standard error, so the text is searched in
        // both joined together.
        EXPECT_NE((run.out + run.err).find(c.text), std::string::npos) << run.out << run.err;
    }
    // No backup row may get as far as creating its target folder, not even the one whose command
    // line is complete.
    EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

}  // namespace
