// What the parts of a generated field name stand for: numbers, command numbers and key sequences.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// "*", then every run of the name's characters after its first letter up to the next "_", "s",
// "n", double quote or space: "_" is dropped, "s" adds "#", and the end of the name (or an "n",
// a double quote or a space, which end it) adds "#". h030_12s_03 gives *03012#03#.
std::string KeySequenceOfName(std::string_view name);

// The command number of an "h" name: the digits after the "h" ("h9321_..." gives "9321").
std::string_view CommandDigitsOfName(std::string_view name);

// The number after the name's first "_", at most `digits` digits ("m070_0012n1" gives 12 with 4
// digits); -1 when no digit follows.
int NumberAfterUnderscore(std::string_view name, std::size_t digits);
