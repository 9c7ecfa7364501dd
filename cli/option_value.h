// The value of a command-line option, shared by the commands' parsers: "--name=VALUE", or
// "--name VALUE" with the value in the next argument.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// `option` is arguments[i]; afterwards it is the name alone and `value` its value, and `i` has
// moved past a value taken from the next argument. False when no value follows.
bool TakeOptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string& option,
                     std::string& value);
