// The command line of vornex-cli, parsed into what to do, and the help texts.
//
//   vornex-cli convert --kind speed-dial|extension IN OUT
//   vornex-cli dump --kind speed-dial|extension FILE
//   vornex-cli history-dump FILE
//   vornex-cli check --kind speed-dial|extension FILE
//   vornex-cli [COMMAND] --help
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class CliCommand { Help, Convert, Dump, HistoryDump, Check };

struct CliArguments {
    CliCommand Command = CliCommand::Help;
    // With Help: the command whose help is asked for; empty for the overall help.
    std::string HelpTopic;
    // kLocalFileSpeedDial or kLocalFileExtension for convert and dump; 0 otherwise.
    int FileKind = 0;
    std::vector<std::string> Files;
    // Why the command line cannot be run; empty when it can.
    std::string Error;
};

// Parses the arguments after the program name. "--kind KIND" and "--kind=KIND" are both taken,
// "--help" or "-h" anywhere asks for help, and "--" makes every later argument a file name.
CliArguments ParseCliArguments(const std::vector<std::string>& arguments);

// "speed-dial" -> kLocalFileSpeedDial, "extension" -> kLocalFileExtension, anything else 0.
int ParseFileKind(std::string_view text);

// True for the names of the commands: "convert", "dump", "history-dump", "check" and the main-unit
// commands "read-phonebook", "write-phonebook", "read-history".
bool IsCliCommand(std::string_view name);

// The help text of a command ("convert", "dump", "history-dump"), or the overall help for an
// empty or unknown name.
std::string_view CliHelpText(std::string_view command);
