// DialCode: the 4-bit code of one dial character, and the packed phone number of a bank entry.
//
//   0 end of number (a blank)   1-9 "1"-"9"   10 "0"   11 "*"   12 "#"   13 "P"   14 "-"   15 "M"
//
// A packed number holds up to 24 codes in its first 12 bytes, two per byte: the first character
// of each pair in the low four bits, the second in the high four bits.
#pragma once

#include <array>
#include <string>
#include <string_view>

constexpr int kPhoneNumberLength = 24;
constexpr int kPackedPhoneBytes = 12;

using PackedPhoneNumber = std::array<char, 25>;

// The code of a dial character; -1 for a character that a phone number may not contain.
int DialCodeOf(char c);
// The character of a code 1-15; '\0' for code 0 and for anything else.
char DialCharOf(int code);

// Packs a phone number text (at most 24 characters; a zero byte or the end of the text ends it,
// the rest of the places becoming blanks). False, and `packed` untouched, when the text holds a
// character other than the digits and "*", "#", "P", "-", "M".
bool PackPhoneNumber(std::string_view text, PackedPhoneNumber& packed);

// The text of a packed number; decoding stops at the first code 0.
std::string UnpackPhoneNumber(const PackedPhoneNumber& packed);

// True when the two packed numbers decode to the same text.
bool SamePhoneNumber(const PackedPhoneNumber& a, const PackedPhoneNumber& b);
