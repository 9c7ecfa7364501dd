#include "contacts/address_book_text.h"

namespace {

struct ByteOrderMark {
    std::string_view bytes;
    TextCharset charset;
};

constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", TextCharset::Utf8},
    {"\xFF\xFE", TextCharset::Utf16Le},
    {"\xFE\xFF", TextCharset::Utf16Be},
};

AddressBookText Decoded(std::string_view bytes, TextCharset charset) {
    AddressBookText text{{}, charset, {}, {}};
    if (std::optional<std::string> utf8 = CharsetToUtf8(bytes, charset)) {
        text.Utf8 = std::move(*utf8);
    } else {
        text.Error = "the file is not valid " + std::string(CharsetName(charset)) + " text";
    }
    return text;
}

// Characters an address book of Japanese and Latin names plausibly holds: ASCII, the Latin
// letters with their marks, punctuation and symbols, the Japanese scripts, full-width forms and
// anything beyond the first plane (emoji, rare kanji). Other scripts and the private use area
// are what a wrong charset gives.
bool IsPlausible(char32_t c) {
    return c < 0x0250 || (c >= 0x2000 && c < 0x2C00) || (c >= 0x3000 && c < 0xA000) ||
           (c >= 0xF900 && c < 0xFB00) || (c >= 0xFE30 && c < 0xFFF0) || c >= 0x10000;
}

// How many characters of the UTF-8 text are not plausible; the text is well-formed.
std::size_t ImplausibleCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        count += !IsPlausible(c);
        i += length;
    }
    return count;
}

}  // namespace

AddressBookText DecodeAddressBookText(std::string_view bytes, std::optional<TextCharset> forced) {
    for (const ByteOrderMark& mark : kMarks) {
        if (!bytes.starts_with(mark.bytes)) continue;
        if (!forced || *forced == mark.charset) {
            return Decoded(bytes.substr(mark.bytes.size()), mark.charset);
        }
    }
    if (forced) return Decoded(bytes, *forced);
    AddressBookText utf8 = Decoded(bytes, TextCharset::Utf8);
    if (!utf8.Error.empty()) return Decoded(bytes, TextCharset::Cp932);
    if (ImplausibleCharacters(utf8.Utf8) == 0) return utf8;
    AddressBookText cp932 = Decoded(bytes, TextCharset::Cp932);
    if (!cp932.Error.empty()) return utf8;
    if (ImplausibleCharacters(cp932.Utf8) == 0) {
        cp932.Note =
            "the file is valid UTF-8 and valid CP932; read as CP932, which gives Japanese text "
            "where UTF-8 gives other scripts";
        return cp932;
    }
    utf8.Utf8.clear();
    utf8.Error =
        "the file is valid UTF-8 and valid CP932 and neither gives plain Japanese or Latin text; "
        "say which with --encoding";
    return utf8;
}
