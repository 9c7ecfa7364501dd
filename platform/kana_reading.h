// The reading of a name as the phone book stores it: half-width katakana and ASCII, CP932 bytes.
// Built on ICU's transliteration (icu_transliterator.h: hiragana to katakana, full width to half).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 reading as half-width CP932 bytes: hiragana and full-width katakana become half-width
// katakana (a voiced mark becoming its own byte), full-width letters, digits and the ideographic
// space become ASCII. nullopt when anything else remains (a kanji, a symbol, invalid UTF-8).
std::optional<std::string> HalfWidthKanaReading(std::string_view utf8);
