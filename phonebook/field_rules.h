// The text rules of the phone book fields, shared by the put operations, the record-file
// parses and the browser form decoder.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// True for the characters that become blanks in names and readings: , " \ < > and the control
// bytes (below 0x20, and 0x7F), which would break a record line or reach a terminal raw.
constexpr bool IsBlankedCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == ',' || c == '"' || c == '\\' || c == '<' || c == '>' || byte < 0x20 || byte == 0x7F;
}

// Name clean-up: the first 20 bytes up to a zero byte are scanned; the blanked characters become
// blanks, and the second byte of a double-byte character (first byte 0x80-0x9F or 0xE0-0xFE) is
// left as it is.
void CleanName(std::array<char, 21>& name);

// Reading check over at most `scanLength` bytes up to a zero byte: false when a byte 0x80-0xA0
// is met (the reading cannot be stored; the caller keeps the old one). Otherwise the blanked
// characters become blanks and the result is true.
bool CheckReading(std::array<char, 21>& reading, std::size_t scanLength);

// The number a usage text stands for: three digits give their decimal value, one digit its
// value, any other length 0. One or three characters that are not all digits give -1, which no
// rule accepts.
int UsageValue(std::string_view usage);

// True for the usages an entry with a phone number may carry: 1, 2 and 101 to 120.
bool IsValidUsage(int usage);

// The decimal value of a stored usage's leading digits; 0 when it has none (an empty usage).
int NumericUsage(std::string_view usage);

// The decimal value of the text's leading digits, at most `maxDigits` of them; -1 when the text
// does not begin with a digit.
int LeadingNumber(std::string_view text, std::size_t maxDigits = 9);

// How many bytes of the text to keep when it is cut to `width` bytes without splitting a
// double-byte character: `width`, or one less when the byte at the cut would begin a double-byte
// character (an odd count of lead-range bytes ends there). Shorter texts are kept whole.
std::size_t SjisCutLength(std::string_view text, std::size_t width);

// A reading taken from a file: it ends at a control character or a byte 0xE0-0xFF; the blanked
// characters other than the comma become blanks.
std::string FilterFileReading(std::string_view reading);
