/*
 * Converts dial text to 4-bit codes and back. The table from bytes to codes is built from
 * kDialChars at compile time, so the two directions cannot drift apart. Unpacking and comparing
 * stop at the first code 0 and ignore what follows it.
 */
#include "phonebook/dial_code.h"

namespace {

// Index = code; code 0 has no character.
constexpr std::string_view kDialChars("\0001234567890*#P-M", 16);

// The code of each byte value; -1 for every byte that is no dial character.
constexpr std::array<signed char, 256> kCodeOfByte = [] {
    std::array<signed char, 256> codes{};
    codes.fill(-1);
    // Starting at 1 leaves the zero byte at -1, which is why PackPhoneNumber tests for it before
    // asking for a code.
    for (std::size_t code = 1; code < kDialChars.size(); ++code) {
        codes[static_cast<unsigned char>(kDialChars[code])] = static_cast<signed char>(code);
    }
    return codes;
}();

int CodeAt(const PackedPhoneNumber& packed, int index) {
    auto byte = static_cast<unsigned char>(packed[index / 2]);
    return index % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
}

}  // namespace

int DialCodeOf(char c) { return kCodeOfByte[static_cast<unsigned char>(c)]; }

char DialCharOf(int code) {
    if (code < 1 || code > 15) return '\0';
    return kDialChars[static_cast<std::size_t>(code)];
}

bool PackPhoneNumber(std::string_view text, PackedPhoneNumber& packed) {
    // The codes are gathered here first, so that a bad character leaves packed untouched.
    std::array<int, kPhoneNumberLength> codes{};
    for (int i = 0; i < kPhoneNumberLength; ++i) {
        if (static_cast<std::size_t>(i) >= text.size() || text[i] == '\0') break;
        codes[i] = DialCodeOf(text[i]);
        if (codes[i] < 0) return false;
    }
    packed.fill('\0');
    for (int i = 0; i < kPackedPhoneBytes; ++i) {
        // The text "10" has codes 1 and 10 and packs to the byte 0xA1.
        packed[i] = static_cast<char>(codes[2 * i] | (codes[2 * i + 1] << 4));
    }
    return true;
}

std::string UnpackPhoneNumber(const PackedPhoneNumber& packed) {
    std::string text;
    for (int i = 0; i < kPhoneNumberLength; ++i) {
        int code = CodeAt(packed, i);
        if (code == 0) break;
        text += DialCharOf(code);
    }
    return text;
}

bool SamePhoneNumber(const PackedPhoneNumber& a, const PackedPhoneNumber& b) {
    // A byte at a time: equal bytes with an end code in them end both numbers alike.
    for (int i = 0; i < kPackedPhoneBytes; ++i) {
        auto byteA = static_cast<unsigned char>(a[i]);
        auto byteB = static_cast<unsigned char>(b[i]);
        int lowA = byteA & 0x0F;
        // Unequal bytes can still match when both numbers have ended in the low half, as with 0x00
        // and 0x50.
        if (byteA != byteB) return lowA == (byteB & 0x0F) && lowA == 0;
        if (lowA == 0 || (byteA >> 4) == 0) return true;
    }
    return true;
}
