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
    AddressBookText text{{}, charset, {}};
    if (std::optional<std::string> utf8 = CharsetToUtf8(bytes, charset)) {
        text.Utf8 = std::move(*utf8);
    } else {
        text.Error = "the file is not valid " + std::string(CharsetName(charset)) + " text";
    }
    return text;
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
    if (utf8.Error.empty()) return utf8;
    return Decoded(bytes, TextCharset::Cp932);
}
