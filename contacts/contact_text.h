// Small text helpers of the address-book readers and writers (ASCII letter case, blanks).
#pragma once

#include <string>
#include <string_view>

// ASCII letters in upper case, every other byte as it is.
std::string AsciiUpper(std::string_view text);

// ASCII letters in lower case, every other byte as it is.
std::string AsciiLower(std::string_view text);

// The text without blanks, tabs and line breaks at either end.
std::string Trimmed(std::string_view text);

// The UTF-8 text as a terminal or a list may show it: every control character (C0, DEL, C1)
// written in caret notation ("^J" for a line feed, "^[" for ESC, "^?" for DEL; C1 as "^" and
// its code in hex), every other character as it is.
std::string PrintableText(std::string_view utf8);
