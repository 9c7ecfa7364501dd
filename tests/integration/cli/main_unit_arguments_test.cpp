/*
 * Checks how command-line words for the main-unit commands become settings: block lists turn into
 * a selection array, file names into kinds, and whole argument lists into fields or an error text.
 * The first tests call the parsing functions directly and look at the returned values. The last
 * one runs the complete command and compares the one line it prints when the host or password is
 * refused. That test goes through the environment variable VORNEX_PASSWORD, which it clears at its
 * end.
 */
#include "cli/main_unit_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli_commands.h"
#include "phonebook/local_files.h"

namespace {

// A list is made of numbers and inclusive ranges between commas, so "2-4,10" selects 2, 3, 4 and
// 10. Numbers run from 0 to 19. An empty element, a backward range or a second hyphen makes the
// whole list invalid, and the selection is then not looked at.
TEST(MainUnitArguments, BlockLists) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {"0,3,19", true, {0, 3, 19}},
        {"0-19", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"2-4,10", true, {2, 3, 4, 10}},
        {"7-7", true, {7}},
        {"", false, {}},
        {"20", false, {}},
        {"-1", false, {}},
        {"5-3", false, {}},
        {"1,,2", false, {}},
        {"1,", false, {}},
        {"a", false, {}},
        {"0-19-3", false, {}},
    };
    for (const Case& c : cases) {
        // A new zeroed array for each row keeps marks of one list from showing up in the next.
        std::array<int, kWriteSelCount> selection{};
        EXPECT_EQ(ParseBlockList(c.text, selection), c.valid) << c.text;
        if (!c.valid) continue;
        std::vector<int> blocks;
        // The loop covers the whole array and not just the twenty blocks, so a mark set on another
        // entry fails the comparison.
        for (int i = 0; i < kWriteSelCount; ++i) {
            if (selection[static_cast<std::size_t>(i)]) blocks.push_back(i);
        }
        EXPECT_EQ(blocks, c.blocks) << c.text;
    }
}

// The file extension decides the kind in either letter case. A CSV file can hold either kind, so
// it needs a prefix such as "extension:" and gives 0 without one; a prefix with no path after it
// gives 0 as well.
TEST(MainUnitArguments, SaveFileKinds) {
    EXPECT_EQ(ParseSaveFile("a.dat3").kind, kLocalFileSpeedDial);
    EXPECT_EQ(ParseSaveFile("A.DAT4").kind, kLocalFileExtension);
    EXPECT_EQ(ParseSaveFile("a.csv").kind, 0);
    const PhoneBookSave csv = ParseSaveFile("extension:dir/a.csv");
    EXPECT_EQ(csv.kind, kLocalFileExtension);
    EXPECT_EQ(csv.path, "dir/a.csv");
    EXPECT_EQ(ParseSaveFile("speed-dial:").kind, 0);
}

TEST(MainUnitArguments, WriteSelectionAndRefusals) {
    MainUnitArguments ok = ParseMainUnitArguments(
        "write-phonebook", {"--host=h", "--blocks", "0,19", "--speed-dial", "s.dat3",
                            "--extensions", "--extension-file", "e.dat4", "--port", "9100"});
    ASSERT_EQ(ok.Error, "");
    // Entries 0 and 19 come from --blocks and entry 20 from --extensions. Each holds 1 when
    // selected, hence the sum of 3.
    EXPECT_EQ(ok.Selection[0] + ok.Selection[19] + ok.Selection[20], 3);
    EXPECT_EQ(ok.Selection[1], 0);
    EXPECT_EQ(ok.Port, 9100);

    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // a part of the error text
    };
    // A selection and its file go together: blocks need the speed-dial file, extensions need the
    // extension file, and a file with nothing selected is refused too.
    const Case cases[] = {
        {{"--host", "h", "--blocks", "0"}, "--blocks needs --speed-dial"},
        {{"--host", "h", "--extensions", "--blocks", "0", "--speed-dial", "s.dat3"},
         "--extensions needs --extension-file"},
        {{"--host", "h", "--speed-dial", "s.dat3"}, "nothing to write"},
        {{"--blocks", "0", "--speed-dial", "s.dat3"}, "needs --host"},
        {{"--host", "h", "--blocks", "20", "--speed-dial", "s.dat3"}, "bad block list"},
        {{"--host", "h", "--port", "0", "--extensions", "--extension-file", "e"}, "bad port"},
        {{"--host", "h", "--password", "1234"}, "unknown option '--password'"},
        {{"--host"}, "--host needs a value"},
    };
    for (const Case& c : cases) {
        const MainUnitArguments parsed = ParseMainUnitArguments("write-phonebook", c.arguments);
        EXPECT_NE(parsed.Error.find(c.error), std::string::npos) << parsed.Error;
    }
    // Options of the other commands are not taken.
    EXPECT_NE(ParseMainUnitArguments("read-history", {"--host", "h", "--save", "a.dat3"})
                  .Error.find("unknown option"),
              std::string::npos);
}

// Refusals before any transfer, with the messages of the dialogs.
TEST(MainUnitArguments, HostAndPasswordAreCheckedLikeTheDialogs) {
    struct Case {
        const char* host;
        const char* password;  // null: VORNEX_PASSWORD unset (and no terminal in the test)
        const char* message;
    };
    // Each row has one wrong value beside a valid one, so the message can be traced to the host or
    // to the password.
    const Case cases[] = {
        {"", "1234", "ホスト名または、IPアドレスを入力してください。"},
        {"主装置", "1234", "ホスト名は半角英数字で入力してください。"},
        {"127.0.0.1", "123",
         "パスワードを入力してください。: VORNEX_PASSWORD: must be the four-digit maintenance "
         "password (3 characters given)"},
        {"127.0.0.1", "12345",
         "パスワードを入力してください。: VORNEX_PASSWORD: must be the four-digit maintenance "
         "password (5 characters given)"},
        {"127.0.0.1", "abcd",
         "パスワードを入力してください。: VORNEX_PASSWORD: must be the four-digit maintenance "
         "password (4 characters given)"},
    };
    for (const Case& c : cases) {
        setenv("VORNEX_PASSWORD", c.password, 1);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunVornexCli({"read-phonebook", "--host", c.host, "--port", "1"}, out, err), 1);
        // The whole error text is compared, so a second message, for instance from an attempt to
        // connect, would fail the row.
        EXPECT_EQ(err.str(), std::string("vornex-cli: エラー: ") + c.message + "\n") << c.host;
    }
    // Later tests in the same process must not find the last row's password in the environment.
    unsetenv("VORNEX_PASSWORD");
}

}  // namespace
