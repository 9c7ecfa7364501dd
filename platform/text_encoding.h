// Conversion between CP932 (Shift_JIS as Japanese Windows writes it) and UTF-8.
//
// Data text (banks, files, documents, pages) is CP932 bytes held in std::string; text shown in
// a window or printed on a terminal is UTF-8. This module is the only place that converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// CP932 bytes to UTF-8. nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// True when Cp932ToUtf8 converts the bytes (ASCII text always does), without making the text:
// a pass over the bytes that asks the converter once per character the process meets.
bool IsCp932Text(std::string_view cp932);

// UTF-8 to CP932 bytes. nullopt when the text is not valid UTF-8 or has a character that
// CP932 cannot hold.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Lenient forms for display and for fixed texts: invalid input is replaced by '?'.
std::string Cp932ToUtf8Lossy(std::string_view cp932);
std::string Utf8ToCp932Lossy(std::string_view utf8);

// CP932 bytes to UTF-8 for a reader that must give every byte back as it stood. A character
// that converts to Unicode and back to the same code is converted; every other byte (one CP932
// does not define, or each byte of a character whose code comes back as another, like 0xED40
// coming back as 0xFA5C) is carried as the private-use character U+F700 + byte, which no CP932
// code maps to. Never fails.
std::string Cp932ToCarriedUtf8(std::string_view cp932);

// The way back: carried bytes become the bytes they carry, every other character as in
// Utf8ToCp932Lossy.
std::string CarriedUtf8ToCp932(std::string_view utf8);

// The encodings outside text (an address book a person brings) may arrive in.
enum class TextCharset { Utf8, Utf16Le, Utf16Be, Cp932, Latin1, EucJp, Iso2022Jp };

// The charset a name stands for, in any letter case: "UTF-8", "UTF8", "Shift_JIS", "SJIS",
// "CP932", "Windows-31J", "UTF-16LE", "UTF-16BE", "ISO-8859-1", "Latin1", "US-ASCII", "EUC-JP",
// "ISO-2022-JP" (the two other Japanese charsets phones wrote).
// nullopt for any other name (no other name reaches the converter).
std::optional<TextCharset> CharsetByName(std::string_view name);

// The name CharsetByName gives back for the charset ("UTF-8", "CP932", ...).
std::string_view CharsetName(TextCharset charset);

// True when the bytes are UTF-8 as Unicode defines it: shortest forms only, no surrogate halves,
// nothing above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view bytes);

// Bytes in the charset to UTF-8. nullopt when they are not valid in it.
std::optional<std::string> CharsetToUtf8(std::string_view bytes, TextCharset charset);

// True when the byte starts a double-byte Shift_JIS character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
