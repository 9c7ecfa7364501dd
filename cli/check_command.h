// vornex-cli check: what a load of a phone book file would refuse or change, line by line.
#pragma once

#include <ostream>
#include <string>

// Exit status of check: no finding, findings, the file cannot be read.
constexpr int kCheckClean = 0;
constexpr int kCheckFindings = 1;
constexpr int kCheckUnreadable = 2;

// Prints one line a finding on `out` and a summary on `err`.
int RunCheckCommand(const std::string& path, int kind, std::ostream& out, std::ostream& err);
