// The command lines of vornex-cli's search commands:
//
//   find --speed-dial FILE [--extension-file FILE] TEXT
//   free --speed-dial FILE [--range FIRST-LAST] [--count N]
//
// Options take "--name VALUE" or "--name=VALUE".
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

enum class SearchCommand { Find, Free };

struct SearchArguments {
    SearchCommand Command = SearchCommand::Find;
    std::string SpeedDialFile;
    std::string ExtensionFile;
    std::string Text;  // find: what to look for, UTF-8
    int First = 0;     // free: the range of numbers
    int Last = 9999;
    std::size_t Count = std::numeric_limits<std::size_t>::max();
    bool Help = false;
    std::string Error;  // empty when the command line can be run
};

// True for "find" and "free".
bool IsSearchCommand(std::string_view name);

// Parses the arguments after the command name.
SearchArguments ParseSearchArguments(std::string_view command,
                                     const std::vector<std::string>& arguments);

std::string_view SearchHelpText(std::string_view command);
