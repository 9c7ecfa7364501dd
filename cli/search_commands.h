// vornex-cli find and free: entries of a phone book file found by name, reading or number, and
// the free speed-dial numbers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs "find ..." or "free ..." (arguments[0] is the command). Output on `out` in UTF-8,
// messages on `err`. 0 when something was found (find) or is free (free), 1 when not, 2 when a
// file could not be loaded or the command line is wrong.
int RunSearchCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);
