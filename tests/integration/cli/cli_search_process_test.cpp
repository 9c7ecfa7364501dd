// vornex-cli find and free as processes on a small phone book: their lines and exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

const std::string kSpeedDial = std::string(VORNEX_FIXTURES_DIR) + "/speed_dial_search.csv";
const std::string kExtensions = std::string(VORNEX_FIXTURES_DIR) + "/extension_search.csv";

using CliRun = ProgramRun;

// The arguments are taken by value, so the program's path can be put in front of them without
// touching the caller's table.
CliRun RunCli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VORNEX_CLI_PATH);
    return RunToEnd(std::move(arguments));
}

// A command line, and the exit status and standard output it must give.
struct ExpectedRun {
    std::vector<std::string> arguments;
    int status;
    std::string out;
};

// Taking the table as a reference to an array lets the compiler deduce N, so a new row is run
// without a count to update. Output is compared whole: an extra line or another order fails too.
template <std::size_t N>
void ExpectRuns(const ExpectedRun (&cases)[N]) {
    for (const ExpectedRun& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// Status 0 means at least one match and 1 means none, with nothing printed. The rows show which
// spellings meet: hiragana finds half-width katakana readings, plain digits find a number stored
// with hyphens, and full-width letters find ABC. After "--" the word "--none" is a search text and
// not an option, so that row ends with 1 and not 2.
TEST(CliSearchProcess, FindPrintsEveryMatchAndExitsByWhetherOneWasFound) {
    const ExpectedRun cases[] = {
        {{"find", "--speed-dial", kSpeedDial, "--extension-file", kExtensions, "やまだ"},
         0,
         "0012\t03-1234-5678\t山田商事\tﾔﾏﾀﾞｼｮｳｼﾞ\t1\n"
         "0040\t0612340000\tヤマダ運送\tﾔﾏﾀﾞｳﾝｿｳ\t2\n"
         "E101\t201\t山田\tﾔﾏﾀﾞ\t\n"},
        {{"find", "--speed-dial=" + kSpeedDial, "0312345678"},
         0,
         "0012\t03-1234-5678\t山田商事\tﾔﾏﾀﾞｼｮｳｼﾞ\t1\n"},
        {{"find", "--speed-dial", kSpeedDial, "ＡＢＣ"},
         0,
         "0101\t0120000111\tABC Co\tｴｰﾋﾞｰｼｰ\t1\n"},
        // The extension directory is searched only when its file is given.
        {{"find", "--speed-dial", kSpeedDial, "ｹｲﾘ"}, 1, ""},
        {{"find", "--speed-dial", kSpeedDial, "--extension-file", kExtensions, "けいり"},
         0,
         "E102\t202\t経理課\tｹｲﾘｶ\t\n"},
        {{"find", "--speed-dial", kSpeedDial, "--", "--none"}, 1, ""},
    };
    ExpectRuns(cases);
}

// The range 0099-0105 holds seven numbers, of which 0100, 0101 and 0103 are in use, so four lines
// remain, and a count of 2 keeps the lowest two. Both ends belong to the range. A range with no
// free number gives status 1.
TEST(CliSearchProcess, FreeListsTheFreeNumbersOfTheRange) {
    const ExpectedRun cases[] = {
        {{"free", "--speed-dial", kSpeedDial, "--range", "0099-0105"},
         0,
         "0099\n0102\n0104\n0105\n"},
        {{"free", "--speed-dial", kSpeedDial, "--range=0099-0105", "--count", "2"},
         0,
         "0099\n0102\n"},
        {{"free", "--speed-dial", kSpeedDial, "--range", "0100-0101"}, 1, ""},
        {{"free", "--speed-dial", kSpeedDial, "--range", "9998-9999"}, 0, "9998\n"},
    };
    ExpectRuns(cases);
    // Without a range, every free number: 10,000 less the six in use.
    const CliRun all = RunCli({"free", "--speed-dial", kSpeedDial});
    EXPECT_EQ(all.status, 0);
    // Each number has its own line, so newlines count numbers. The rows of these tests show the
    // six in use: 0012, 0040, 0100, 0101, 0103 and 9999.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 10000 - 6);
}

// Status 2 keeps a command that could not be carried out apart from a search that found nothing,
// which ends with 1. Among the refused values are a range that runs backwards, bounds of three
// digits and a count of zero.
TEST(CliSearchProcess, UnloadableFilesAndWrongCommandLinesExitTwo) {
    const std::vector<std::string> cases[] = {
        {"find", "--speed-dial", "/nonexistent/a.csv", "x"},
        {"find", "--speed-dial", kSpeedDial, "--extension-file", "/nonexistent/e.csv", "x"},
        {"free", "--speed-dial", "/nonexistent/a.csv"},
        {"find", "--speed-dial", kSpeedDial},
        {"find", "x"},
        {"free", "--speed-dial", kSpeedDial, "--range", "0500-0100"},
        {"free", "--speed-dial", kSpeedDial, "--range", "100-499"},
        {"free", "--speed-dial", kSpeedDial, "--count", "0"},
        {"free", "--speed-dial", kSpeedDial, "extra"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("vornex-cli: ", 0), 0u) << run.err;
    }
}

}  // namespace
