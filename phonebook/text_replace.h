// Replacing every occurrence of a byte sequence in text, as the file conversions turn one kind
// of line end into another.
#pragma once

#include <string>
#include <string_view>

// The text with every occurrence of `from` (not empty) replaced by `to`, left to right, without
// looking again at what was put in.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The same, appended to `out` without a text of its own in between.
void AppendReplacingAll(std::string& out, std::string_view text, std::string_view from,
                        std::string_view to);
