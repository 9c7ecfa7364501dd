/*
 * Checks the command-line parser and the help texts of vornex-cli without running a command.
 * ParseCliArguments returns one struct for good and bad input alike: an empty Error means the
 * other fields hold the parsed command, otherwise Error carries the sentence for the user.
 */
#include "cli/cli_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/local_files.h"

namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    CliCommand command;
    // Stays 0 for commands that take no --kind and for help.
    int kind;
    std::vector<std::string> files;
    std::string helpTopic;
};

TEST(CliArguments, AcceptedCommandLines) {
    // Options may stand before, between or after the files, and "--" ends them, so "-odd.dat4" is
    // a file. Help wins over other errors: "history-dump x y -h" has one file too many and is
    // still accepted. An unknown help topic becomes the empty one.
    const ParseCase cases[] = {
        {{"convert", "--kind", "speed-dial", "a.dat3", "b.csv"},
         CliCommand::Convert,
         kLocalFileSpeedDial,
         {"a.dat3", "b.csv"},
         ""},
        {{"convert", "a.dat4", "--kind=extension", "b.csv"},
         CliCommand::Convert,
         kLocalFileExtension,
         {"a.dat4", "b.csv"},
         ""},
        {{"dump", "--kind", "extension", "--", "-odd.dat4"},
         CliCommand::Dump,
         kLocalFileExtension,
         {"-odd.dat4"},
         ""},
        {{"history-dump", "h.csv"}, CliCommand::HistoryDump, 0, {"h.csv"}, ""},
        {{"--help"}, CliCommand::Help, 0, {}, ""},
        {{"-h", "dump"}, CliCommand::Help, 0, {}, "dump"},
        {{"help", "nonsense"}, CliCommand::Help, 0, {}, ""},
        {{"convert", "--help"}, CliCommand::Help, 0, {}, "convert"},
        {{"history-dump", "x", "y", "-h"}, CliCommand::Help, 0, {}, "history-dump"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        CliArguments parsed = ParseCliArguments(c.arguments);
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Command, c.command);
        EXPECT_EQ(parsed.FileKind, c.kind);
        EXPECT_EQ(parsed.Files, c.files);
        EXPECT_EQ(parsed.HelpTopic, c.helpTopic);
    }
}

TEST(CliArguments, RefusedCommandLinesSayWhy) {
    // Some rows have more than one thing wrong and fix which is reported: "dump a --kind" lacks a
    // usable kind, but the missing value is named. history-dump takes no kind, so there --kind is
    // an unknown option.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no command given"},
        {{"copy", "a", "b"}, "unknown command 'copy'"},
        {{"dump", "a.dat3"}, "dump needs --kind speed-dial or --kind extension"},
        {{"dump", "--kind", "phone", "a"}, "unknown kind 'phone' (use speed-dial or extension)"},
        {{"dump", "a", "--kind"}, "--kind needs a value"},
        {{"dump", "--kind=speed-dial"}, "dump takes one file, 0 given"},
        {{"convert", "--kind", "extension", "a"}, "convert takes two files (IN OUT), 1 given"},
        {{"history-dump", "a", "b"}, "history-dump takes one file, 2 given"},
        {{"history-dump", "--kind", "extension", "a"}, "unknown option '--kind' for history-dump"},
        {{"dump", "--kind", "extension", "-v", "a"}, "unknown option '-v' for dump"},
    };
    for (const auto& [arguments, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(ParseCliArguments(arguments).Error, error);
    }
}

TEST(CliArguments, EachCommandHasItsOwnHelp) {
    const std::string overall(CliHelpText(""));
    EXPECT_NE(overall.find("Usage: vornex-cli COMMAND"), std::string::npos);
    for (const char* command : {"convert", "dump", "history-dump"}) {
        EXPECT_TRUE(IsCliCommand(command));
        const std::string help(CliHelpText(command));
        EXPECT_NE(help.find(std::string("Usage: vornex-cli ") + command), std::string::npos);
        // The two leading spaces match the indented command list, so a mention of the command
        // elsewhere in the running text is less likely to satisfy the check.
        EXPECT_NE(overall.find(std::string("  ") + command), std::string::npos);
    }
    EXPECT_FALSE(IsCliCommand("--help"));
    // An unknown command falls back to the overall help, so callers get a usable text for any
    // topic.
    EXPECT_EQ(CliHelpText("unknown"), CliHelpText(""));
}

}  // namespace
