#include "platform/text_folding.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/icu_transliterator.h"
#include "platform/text_encoding.h"

namespace {

// NFKC with case folding: width variants become their ordinary forms, a half-width voiced or
// semi-voiced mark joins the kana before it, letters lose their case. ICU's instance is shared
// and immutable, so every thread may use it.
const icu::Normalizer2* CompatibilityCaseFold() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// True when the text holds a hiragana character (U+3041 to U+309F), the only ones the
// transliterator changes; most stored names and every stored reading hold none, and skipping
// the transliterator for them keeps a search over the whole table fast.
bool HasHiragana(const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if (unit >= 0x3041 && unit <= 0x309F) return true;
    }
    return false;
}

std::string Fold(const icu::UnicodeString& text) {
    icu::UnicodeString folded;
    const icu::Normalizer2* normalizer = CompatibilityCaseFold();
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer != nullptr) folded = normalizer->normalize(text, status);
    if (normalizer == nullptr || U_FAILURE(status)) folded = text;
    if (HasHiragana(folded)) {
        if (const icu::Transliterator* kana =
                ThreadTransliterator(IcuTransliteration::HiraganaToKatakana);
            kana != nullptr) {
            kana->transliterate(folded);
        }
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string FoldCp932ForMatching(std::string_view cp932) {
    // ASCII is the same in CP932 and UTF-8; the carried conversion is needed for the rest only.
    if (IsAscii(cp932)) return FoldUtf8ForMatching(cp932);
    return FoldUtf8ForMatching(Cp932ToCarriedUtf8(cp932));
}

std::string FoldUtf8ForMatching(std::string_view utf8) {
    return Fold(icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::string DialDigitsForMatching(std::string_view utf8) {
    return DialDigitsOf(FoldUtf8ForMatching(utf8));
}

std::string DialDigitsOf(std::string_view ascii) {
    std::string digits;
    for (char c : ascii) {
        if ((c >= '0' && c <= '9') || c == '*' || c == '#') digits.push_back(c);
    }
    return digits;
}
