/*
 * Converts a reading in two ICU steps on one UTF-16 string, then checks the result, not the input,
 * before encoding it as CP932.
 */
#include "platform/kana_reading.h"

#include <unicode/unistr.h>

#include "platform/icu_transliterator.h"
#include "platform/text_encoding.h"

namespace {

// Printable ASCII and the half-width katakana block (U+FF61-U+FF9F) are what the field holds.
bool FitsReadingField(const icu::UnicodeString& text) {
    // Goes by UTF-16 units: surrogates lie outside both ranges, so characters beyond U+FFFF are
    // refused, as is the U+FFFD that ICU puts in for invalid UTF-8.
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t c = text.charAt(i);
        const bool ascii = c >= 0x20 && c <= 0x7E;
        const bool halfWidthKana = c >= 0xFF61 && c <= 0xFF9F;
        if (!ascii && !halfWidthKana) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> HalfWidthKanaReading(std::string_view utf8) {
    const icu::Transliterator* toKatakana =
        ThreadTransliterator(IcuTransliteration::HiraganaToKatakana);
    const icu::Transliterator* toHalfWidth =
        ThreadTransliterator(IcuTransliteration::FullwidthToHalfwidth);
    if (toKatakana == nullptr || toHalfWidth == nullptr) return std::nullopt;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // This order is needed because only katakana has half-width forms: が becomes ガ, then ｶ and ﾞ,
    // stored as the bytes B6 DE.
    toKatakana->transliterate(text);
    toHalfWidth->transliterate(text);
    if (!FitsReadingField(text)) return std::nullopt;
    std::string halfWidth;
    text.toUTF8String(halfWidth);
    return Utf8ToCp932(halfWidth);
}
