/*
 * Byte-wise text helpers that depend on no locale. The case helpers change ASCII letters only, so
 * the bytes of multi-byte UTF-8 characters pass through. PrintableText also goes by bytes, but
 * reads C2 together with the byte after it to catch the C1 controls.
 */
#include "contacts/contact_text.h"

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // Once first is found, last is found too and is not before it, so the length is at least 1.
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string PrintableText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20) {
            text += '^';
            // Adding 0x40 gives the caret letter: 0x0A becomes ^J, 0x1B becomes ^[.
            text += static_cast<char>(byte + 0x40);
        } else if (byte == 0x7F) {
            text += "^?";
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls (a C2 lead is followed by 80-BF).
            static constexpr char kHex[] = "0123456789ABCDEF";
            // ++i takes the second byte as well, so C2 9B comes out as ^9B and nothing of it is
            // copied again.
            const auto code = static_cast<unsigned char>(utf8[++i]);
            text += '^';
            text += kHex[code >> 4];
            text += kHex[code & 0x0F];
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}
