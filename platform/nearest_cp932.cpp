/*
 * Encodes UTF-8 as CP932 and substitutes what the code page lacks. Text that converts whole is
 * returned at once; otherwise it is walked by character, with convertible runs written in blocks
 * and the rest given a nearest form or '?'. Substitutions are appended to the caller's list, which
 * is not cleared, so one list can serve several texts.
 */
#include "platform/nearest_cp932.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/icu_transliterator.h"
#include "platform/text_encoding.h"

namespace {

// The nearest form of one character that CP932 holds, as CP932 bytes; empty when none.
std::string NearestForm(std::string_view character) {
    const icu::UnicodeString original = icu::UnicodeString::fromUTF8(
        icu::StringPiece(character.data(), static_cast<int32_t>(character.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_SUCCESS(status) && nfkc != nullptr) {
        icu::UnicodeString compatible = nfkc->normalize(original, status);
        std::string utf8;
        // An unchanged form is skipped, as the character itself has already failed to convert. The
        // ligature ﬁ becomes "fi" here; é stays é and is left to the Latin-ASCII step, which gives
        // "e".
        if (U_SUCCESS(status) && compatible != original) {
            compatible.toUTF8String(utf8);
            if (std::optional<std::string> cp932 = Utf8ToCp932(utf8)) return *cp932;
        }
    }
    if (const icu::Transliterator* toAscii =
            ThreadTransliterator(IcuTransliteration::LatinToAscii)) {
        icu::UnicodeString ascii(original);
        toAscii->transliterate(ascii);
        std::string utf8;
        ascii.toUTF8String(utf8);
        if (ascii != original) {
            if (std::optional<std::string> cp932 = Utf8ToCp932(utf8)) return *cp932;
        }
    }
    return {};
}

}  // namespace

std::string Utf8ToNearestCp932(std::string_view utf8, std::vector<CharacterReplacement>& replaced) {
    if (std::optional<std::string> whole = Utf8ToCp932(utf8)) return *whole;
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t at = 0;
    // Runs of characters CP932 holds are converted in one go.
    int32_t runStart = 0;
    auto flush = [&](int32_t end) {
        if (end > runStart) out += Utf8ToCp932Lossy(utf8.substr(runStart, end - runStart));
    };
    while (at < length) {
        const int32_t start = at;
        UChar32 c = 0;
        // Moves at past the character; c is negative for ill-formed bytes.
        U8_NEXT(bytes, at, length, c);
        const std::string_view character = utf8.substr(start, at - start);
        if (c >= 0 && Utf8ToCp932(character)) continue;
        // The waiting run goes out first to keep the text in order. In "aéb", flush(1) writes "a",
        // runStart becomes 3, "e" is added, and the last flush writes "b".
        flush(start);
        runStart = at;
        std::string nearest = c >= 0 ? NearestForm(character) : std::string();
        if (nearest.empty()) nearest.push_back('?');
        out += nearest;
        bool listed = false;
        for (const CharacterReplacement& r : replaced) listed = listed || r.Character == character;
        // A repeated character is listed once; ill-formed bytes become '?' without an entry.
        if (!listed && c >= 0) {
            replaced.push_back({std::string(character), Cp932ToUtf8Lossy(nearest)});
        }
    }
    flush(length);
    return out;
}
