#include "platform/kana_reading.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/text_encoding.h"

namespace {

// One transliterator a thread: building it reads ICU's rule data, which is slow, and an
// instance is not meant to be shared between threads.
icu::Transliterator* HalfWidthTransliterator() {
    thread_local std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> created(icu::Transliterator::createInstance(
            "Hiragana-Katakana; Fullwidth-Halfwidth", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) created.reset();
        return created;
    }();
    return transliterator.get();
}

// Printable ASCII and the half-width katakana block (U+FF61-U+FF9F) are what the field holds.
bool FitsReadingField(const icu::UnicodeString& text) {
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
    icu::Transliterator* transliterator = HalfWidthTransliterator();
    if (transliterator == nullptr) return std::nullopt;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    transliterator->transliterate(text);
    if (!FitsReadingField(text)) return std::nullopt;
    std::string halfWidth;
    text.toUTF8String(halfWidth);
    return Utf8ToCp932(halfWidth);
}
