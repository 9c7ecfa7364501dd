#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// ① ㈱ ～ and a half-width katakana, as CP932 bytes and as UTF-8.
const std::string kCp932 = "\x87\x40\x87\x8A\x81\x60\xB1\x83\x5C";
const std::string kUtf8 = "①㈱～ｱソ";

TEST(TextEncoding, Cp932CharactersOfBusinessNamesRoundTrip) {
    EXPECT_EQ(Cp932ToUtf8(kCp932).value(), kUtf8);
    EXPECT_EQ(Utf8ToCp932(kUtf8).value(), kCp932);
    EXPECT_EQ(Utf8ToCp932("ABC 123").value(), "ABC 123");
}

TEST(TextEncoding, InvalidInputIsRefusedOrReplaced) {
    EXPECT_FALSE(Cp932ToUtf8("\x81").has_value());              // lead byte without trail byte
    EXPECT_FALSE(Utf8ToCp932("\xC3").has_value());              // cut UTF-8 sequence
    EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80").has_value());  // emoji: not in CP932
    EXPECT_EQ(Cp932ToUtf8Lossy("A\x81"), "A?");
    EXPECT_EQ(Utf8ToCp932Lossy("A\xF0\x9F\x98\x80Z").front(), 'A');
    EXPECT_EQ(Utf8ToCp932Lossy("A\xF0\x9F\x98\x80Z").back(), 'Z');
}

TEST(TextEncoding, CarriedTextGivesEveryByteBack) {
    // Codes that Unicode changes (0xED40 comes back as 0xFA5C, 0x8790 as 0x81E0), bytes CP932
    // does not define, a lead byte without its trail, between ordinary characters.
    const std::string cases[] = {"\xED\x40",
                                 "\xFA\x5C",
                                 "\x87\x90",
                                 "\xA0",
                                 "A\x81",
                                 "\x81 B",
                                 "\x80\xFD\xFE\xFF",
                                 "\xED\x40\x87\x90\xA0\xFA\x5C",
                                 kCp932 + "\xED\x40" + kCp932,
                                 "\x81\x87\x90",
                                 "plain ASCII, <a> & b"};
    for (const std::string& bytes : cases) {
        const std::string utf8 = Cp932ToCarriedUtf8(bytes);
        EXPECT_EQ(CarriedUtf8ToCp932(utf8), bytes) << utf8;
    }
    // Characters that come back unchanged are real characters, so a parser sees them as text.
    EXPECT_EQ(Cp932ToCarriedUtf8(kCp932), kUtf8);
    EXPECT_EQ(Cp932ToCarriedUtf8("\xED\x40"), "\xEF\x9F\xAD\x40");  // U+F7ED, then '@'
    EXPECT_EQ(CarriedUtf8ToCp932(kUtf8), kCp932);
}

TEST(TextEncoding, EveryCodeIsCarriedAsItsCharacterOrAsItsBytes) {
    // Every byte from 0x80 and every lead byte with every following byte, after ASCII and before
    // a blank (which ends any character): a code that converts to Unicode and back to itself
    // becomes that character, any other code becomes carriers, and the carried text gives the
    // bytes back.
    std::vector<std::string> codes;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        codes.emplace_back(1, static_cast<char>(byte));
        if (!IsSjisLeadByte(static_cast<unsigned char>(byte))) continue;
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            codes.push_back({static_cast<char>(byte), static_cast<char>(trail)});
        }
    }
    int failures = 0;
    for (const std::string& code : codes) {
        const std::string text = "A" + code + " ";
        const std::string carried = Cp932ToCarriedUtf8(text);
        const std::optional<std::string> utf8 = Cp932ToUtf8(code);
        const bool roundTrips = utf8 && Utf8ToCp932(*utf8) == code;
        const bool asCharacter = roundTrips && carried == "A" + *utf8 + " ";
        const bool asBytes = !roundTrips && carried.find('\xEF') != std::string::npos;
        const bool back = CarriedUtf8ToCp932(carried) == text;
        if ((asCharacter || asBytes) && back && IsWellFormedUtf8(carried)) continue;
        if (++failures <= 5) ADD_FAILURE() << "code " << testing::PrintToString(code);
    }
    EXPECT_EQ(failures, 0);
}

TEST(TextEncoding, LeadByteRanges) {
    struct Case {
        unsigned char byte;
        bool lead;
    };
    const Case cases[] = {{0x40, false}, {0x80, false}, {0x81, true},  {0x9F, true},
                          {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},
                          {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (const Case& c : cases) EXPECT_EQ(IsSjisLeadByte(c.byte), c.lead) << int(c.byte);
}

TEST(TextEncoding, OnlyWellFormedUtf8IsTakenAsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"ASCII and a zero byte", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\x9F\xE5\xB1\xB1\xF0\x9F\x98\x80", true},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
        {"above U+10FFFF with F4", "\xF4\x90\x80\x80", false},
        {"a lead byte F5-F7 (above U+10FFFF)", "\xF7\xB8\xAB\xB2", false},
        {"a lone lead byte",
         "a\xE5"
         "b",
         false},
        {"a sequence cut at the end", "\xE5\xB1", false},
        {"a lone continuation byte", "\x80", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate half", "\xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.wellFormed);
        EXPECT_EQ(CharsetToUtf8(c.bytes, TextCharset::Utf8).has_value(), c.wellFormed);
    }
    // UTF-16 with a surrogate half that has no partner gives no text.
    EXPECT_FALSE(CharsetToUtf8(std::string("\x00\xD8\x41\x00", 4), TextCharset::Utf16Le));
}

// The two other Japanese charsets phones wrote: EUC-JP (with the Windows extensions) and the
// 7-bit ISO-2022-JP; a sequence cut short gives no text.
TEST(TextEncoding, EucJpAndIso2022JpAreRead) {
    struct Case {
        const char* name;
        std::string bytes;
        TextCharset charset;
        std::optional<std::string> utf8;
    };
    const Case cases[] = {
        {"EUC-JP kanji and kana", "\xBB\xB3\xC5\xC4\xA4\xBF\x8E\xB1", TextCharset::EucJp,
         "山田た\xEF\xBD\xB1"},
        {"EUC-JP NEC circled digit, IBM kanji", "\xAD\xA1\x8F\xF4\xFB", TextCharset::EucJp, "①髙"},
        {"EUC-JP cut in a character", "\xBB\xB3\xC5", TextCharset::EucJp, std::nullopt},
        {"EUC-JP lone high byte", "a\xFF", TextCharset::EucJp, std::nullopt},
        {"ISO-2022-JP", "A\x1B$B;3ED\x1B(B", TextCharset::Iso2022Jp, "A山田"},
        {"ISO-2022-JP cut in a character", "\x1B$B;", TextCharset::Iso2022Jp, std::nullopt},
        {"ISO-2022-JP with an 8-bit byte", "\xBB\xB3", TextCharset::Iso2022Jp, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharsetToUtf8(c.bytes, c.charset), c.utf8);
    }
    EXPECT_EQ(CharsetByName("euc-jp"), TextCharset::EucJp);
    EXPECT_EQ(CharsetByName("X-EUC-JP"), TextCharset::EucJp);
    EXPECT_EQ(CharsetByName("iso-2022-jp"), TextCharset::Iso2022Jp);
    EXPECT_EQ(CharsetByName("KOI8-R"), std::nullopt);
}

}  // namespace

TEST(TextEncoding, TheCheckOfCp932TextAgreesWithTheConversionForEveryCharacter) {
    // Every byte alone and every pair of bytes, each asked twice (the second answer is the one
    // kept from the first), then the same characters inside a longer text.
    std::string refusedPair;
    for (int pass = 0; pass < 2; ++pass) {
        for (int first = 0; first < 256; ++first) {
            const std::string one(1, static_cast<char>(first));
            ASSERT_EQ(IsCp932Text(one), Cp932ToUtf8(one).has_value()) << first;
            for (int second = 0; second < 256; ++second) {
                const std::string two = one + static_cast<char>(second);
                const bool converts = Cp932ToUtf8(two).has_value();
                ASSERT_EQ(IsCp932Text(two), converts) << first << " " << second;
                if (!converts && refusedPair.empty() &&
                    IsSjisLeadByte(static_cast<unsigned char>(first)))
                    refusedPair = two;
            }
        }
    }
    ASSERT_FALSE(refusedPair.empty());
    const std::string good =
        "AB\x87\x40\xB1"
        "C\x88\x9F";
    EXPECT_TRUE(IsCp932Text(good));
    EXPECT_FALSE(IsCp932Text(good + refusedPair + "x"));
    EXPECT_FALSE(IsCp932Text(good + "\x88"));  // a lead byte cut off at the end
    EXPECT_TRUE(IsCp932Text(""));
}
