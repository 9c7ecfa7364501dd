/*
 * Converts between bytes and Base64 text by regrouping bits: three bytes fill one 24-bit group
 * that is cut into four 6-bit values, and decoding shifts such values back into bytes. No state is
 * kept between calls, and no error is reported.
 */
#include "link/base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 26;
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0') + 52;
    if (c == '+') return 62;
    return 63;  // '/' and every character outside the alphabet
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Rounded up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // The cast keeps a byte of 0x80 or above from being sign-extended over the rest of the
        // group.
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // "Ma" leaves n at 2: the sextets 19, 22 and 4 give "TWE", then "=".
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    // A single character left at the end carries only six bits, too few for a byte, and is
    // dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 4) {
        if (text[i] == '=' || text[i + 1] == '=') break;
        unsigned a = SextetOf(text[i]);
        unsigned b = SextetOf(text[i + 1]);
        out += static_cast<char>(((a << 2) | (b >> 4)) & 0xFF);
        if (i + 2 >= text.size() || text[i + 2] == '=') break;
        unsigned c = SextetOf(text[i + 2]);
        // The mask removes the bits of b already used in the first byte: with b = 22 and c = 4,
        // 353 becomes 97, "a".
        out += static_cast<char>(((b << 4) | (c >> 2)) & 0xFF);
        if (i + 3 >= text.size() || text[i + 3] == '=') break;
        unsigned d = SextetOf(text[i + 3]);
        out += static_cast<char>(((c << 6) | d) & 0xFF);
    }
    return out;
}
