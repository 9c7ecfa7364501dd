// The common start of a vornex-cli command: its help when asked for, or why its command line
// cannot be run.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

// Prints the help text on `out` (status 0) or the error and a hint on `err` (status 1) and
// returns false; true, with nothing printed, when the command is to run.
bool CommandShouldRun(std::string_view command, bool help, std::string_view helpText,
                      const std::string& error, std::ostream& out, std::ostream& err, int& status);
