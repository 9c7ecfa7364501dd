/*
 * Pins down the packed form of a phone number: each character becomes a four-bit code, two to a
 * byte with the first in the low half, and code 0 ends the number. Packing checks the text and
 * fills the buffer, unpacking reads up to the end code, and the comparison must agree with
 * comparing the two unpacked texts. That last rule is tried on chosen numbers and on random bytes,
 * where codes may also follow an end code.
 */
#include "phonebook/dial_code.h"

#include <gtest/gtest.h>

namespace {

TEST(DialCode, EveryCharacterHasItsCodeAndComesBack) {
    // A character's code is its place in this string, counted from 1. The digit 0 therefore has
    // code 10, which leaves code 0 free as the end mark.
    const std::string_view chars = "1234567890*#P-M";
    for (int code = 1; code <= 15; ++code) {
        char c = chars[static_cast<std::size_t>(code - 1)];
        EXPECT_EQ(DialCodeOf(c), code) << c;
        EXPECT_EQ(DialCharOf(code), c) << code;
    }
    // Letters count only in upper case: P and M have codes, p and m do not.
    for (char bad : {' ', 'A', 'p', 'm', '+', '(', '\0'}) EXPECT_EQ(DialCodeOf(bad), -1) << bad;
    EXPECT_EQ(DialCharOf(0), '\0');
}

TEST(DialCode, PacksPairsLowNibbleFirst) {
    PackedPhoneNumber packed{};
    ASSERT_TRUE(PackPhoneNumber("120*#P-M9", packed));
    // "1","2" -> 0x21; "0","*" -> 0xBA; "#","P" -> 0xDC; "-","M" -> 0xFE; "9",end -> 0x09
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x21);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0xBA);
    EXPECT_EQ(static_cast<unsigned char>(packed[2]), 0xDC);
    EXPECT_EQ(static_cast<unsigned char>(packed[3]), 0xFE);
    EXPECT_EQ(static_cast<unsigned char>(packed[4]), 0x09);
    // An odd length leaves the high half of the last used byte at 0, which ends the number; the
    // bytes behind it are zero too.
    for (std::size_t i = 5; i < packed.size(); ++i) EXPECT_EQ(packed[i], '\0') << i;
    EXPECT_EQ(UnpackPhoneNumber(packed), "120*#P-M9");
}

TEST(DialCode, TwentyFourCharactersFitAndTheRestIsIgnored) {
    PackedPhoneNumber packed{};
    const std::string full = "0123456789*#P-M012345678";
    ASSERT_EQ(full.size(), 24u);
    // 27 characters go in; 24 of them fill 12 bytes and the other three are dropped without an
    // error.
    ASSERT_TRUE(PackPhoneNumber(full + "999", packed));
    EXPECT_EQ(UnpackPhoneNumber(packed), full);
    for (std::size_t i = 12; i < packed.size(); ++i) EXPECT_EQ(packed[i], '\0') << i;
    // A zero byte ends the number; what follows it is not packed.
    ASSERT_TRUE(PackPhoneNumber(std::string_view("12\0"
                                                 "34",
                                                 5),
                                packed));
    // The buffer held 24 characters from the call before, so reading back 12 also shows that the
    // old codes no longer count. The literal is split because \034 would otherwise be read as one
    // octal escape.
    EXPECT_EQ(UnpackPhoneNumber(packed), "12");
}

TEST(DialCode, BadCharacterLeavesThePackedNumberUntouched) {
    PackedPhoneNumber packed{};
    ASSERT_TRUE(PackPhoneNumber("0312", packed));
    const PackedPhoneNumber before = packed;
    // In "03-12A" only the last character is bad, so packing must not change the buffer before the
    // whole text has been checked.
    for (std::string_view bad : {"03 12", "03-12A", "(03)12", "03+12"}) {
        EXPECT_FALSE(PackPhoneNumber(bad, packed)) << bad;
        EXPECT_EQ(packed, before) << bad;
    }
}

TEST(DialCode, SameNumberComparesDecodedTexts) {
    // The list has numbers that are the beginning of others and pairs that differ in the last
    // character. 0312345 and 03123456 part in the high half of byte 3, the two longest in the high
    // half of byte 11, the last one that holds codes.
    const std::string_view numbers[] = {"",
                                        "1",
                                        "12",
                                        "13",
                                        "123",
                                        "1234",
                                        "0312",
                                        "0313",
                                        "0312345",
                                        "03123456",
                                        "*#PM-",
                                        "*#PM-0",
                                        "999999999999999999999999",
                                        "999999999999999999999990"};
    for (std::string_view x : numbers) {
        for (std::string_view y : numbers) {
            PackedPhoneNumber a{}, b{};
            ASSERT_TRUE(PackPhoneNumber(x, a));
            ASSERT_TRUE(PackPhoneNumber(y, b));
            EXPECT_EQ(SamePhoneNumber(a, b), x == y) << x << " / " << y;
        }
    }
    // Bytes after the end code do not belong to the number.
    PackedPhoneNumber a{}, b{};
    ASSERT_TRUE(PackPhoneNumber("0312345", a));
    b = a;
    // Seven characters end in the high half of byte 3, so byte 10 lies well past the end; a
    // comparison of all bytes would call the numbers different.
    b[10] = 0x55;
    EXPECT_TRUE(SamePhoneNumber(a, b));
}

}  // namespace

namespace {

// Any packed bytes, also those the packing never makes (codes after an end code): the same
// answer as comparing the decoded texts.
TEST(DialCode, SamePhoneNumberAgreesWithTheDecodedTexts) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 20000; ++round) {
        PackedPhoneNumber a{}, b{};
        for (int i = 0; i < kPackedPhoneBytes; ++i) {
            // Few distinct values, so that long equal runs and end codes are common.
            a[static_cast<std::size_t>(i)] = static_cast<char>((next() % 3) * 0x10 + next() % 3);
            b[static_cast<std::size_t>(i)] =
                next() % 4 == 0 ? static_cast<char>(next() % 9) : a[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(SamePhoneNumber(a, b), UnpackPhoneNumber(a) == UnpackPhoneNumber(b))
            << UnpackPhoneNumber(a) << " / " << UnpackPhoneNumber(b);
    }
}

}  // namespace
