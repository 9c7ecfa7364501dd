// The pairs of a submitted form body (application/x-www-form-urlencoded, CP932 bytes) and the
// two ways a value is decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FormPair {
    std::string_view name;   // up to the first "="
    std::string_view value;  // undecoded, up to the next "&"
};

// The pairs of the body, which ends at its first NUL byte. Empty pairs ("&&") are skipped; a pair
// without "=" ends the list.
std::vector<FormPair> SplitFormPairs(std::string_view body);

// Plain decoding: up to the first "=", CR or LF; "+" becomes a blank and "%" with two
// hexadecimal digits that byte.
std::string PlainDecode(std::string_view value);

// Name decoding: as plain decoding, but it also stops at an unencoded ",", "<", ">" or TAB, and
// before an escape once 20 pieces (runs of plain characters, or escapes) were decoded.
std::string NameDecode(std::string_view value);

// The text cut to `width` bytes without splitting a double-byte character.
std::string CutText(std::string_view text, std::size_t width);
