#include "platform/text_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// True when the folded stored text contains the folded query: the test every search makes.
bool Finds(const std::string& queryUtf8, const std::string& storedCp932) {
    return FoldCp932ForMatching(storedCp932).find(FoldUtf8ForMatching(queryUtf8)) !=
           std::string::npos;
}

TEST(TextFolding, QueriesFindTheStoredFormsTheyStandFor) {
    struct Case {
        const char* query;
        std::string stored;  // CP932 bytes
        bool found;
    };
    const Case cases[] = {
        {"やまだ", "\xD4\xCF\xC0\xDE", true},          // ﾔﾏﾀﾞ: half-width, voiced mark
        {"やまだ", "\x83\x84\x83\x7D\x83\x5F", true},  // ヤマダ
        {"ﾔﾏﾀﾞ", "\x82\xE2\x82\xDC\x82\xBE", true},    // やまだ
        {"ヤマダ", "\xD4\xCF\xC0\xDE\xBC\xAE\xB3\xBC\xDE", true},  // 山田商事's reading
        {"やまた", "\xD4\xCF\xC0\xDE", false},                     // タ is not ダ
        {"ぱーく", "\xCA\xDF\xB0\xB8", true},  // ﾊﾟｰｸ: semi-voiced, long vowel
        {"ＡＢＣ", "abc", true},
        {"abc", "\x82\x60\x82\x61\x82\x62", true},  // ＡＢＣ
        {"Co", "&CO.", true},
        {"山田", "\x8E\x52\x93\x63\x8F\xA4\x8E\x96", true},  // 山田商事
        {"鈴木", "\x8E\x52\x93\x63", false},
        {"＠", "a@b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Finds(c.query, c.stored), c.found);
    }
}

TEST(TextFolding, PhoneNumbersMatchByTheirDialDigits) {
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {
        {"03-1234-5678", "0312345678"},
        {"０３１２", "0312"},
        {"*12#P-M", "*12#"},
        {"山田", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DialDigitsForMatching(c.text), c.digits);
    }
    EXPECT_NE(DialDigitsForMatching("03-1234-5678").find(DialDigitsForMatching("0312")),
              std::string::npos);
}

TEST(TextFolding, CarriedBytesStayIntactAndMatchOnlyThemselves) {
    // 0xED40 comes back from Unicode as another code, 0xA0 is no CP932 character: both are
    // carried through the folding. The stored bytes are read, never changed.
    const std::string stored = "\xED\x40\xD4\xCF\xA0\x8E\x52";
    const std::string copy = stored;
    EXPECT_TRUE(Finds("やま", stored));
    EXPECT_TRUE(Finds("山", stored));
    EXPECT_EQ(stored, copy);
    const std::string folded = FoldCp932ForMatching(stored);
    EXPECT_NE(folded.find(FoldCp932ForMatching("\xED\x40")), std::string::npos);
    EXPECT_NE(folded.find(FoldCp932ForMatching("\xA0")), std::string::npos);
    // The carried byte does not turn into the character Unicode would give it (0xFA5C).
    EXPECT_FALSE(Finds("\xE7\xBA\x8A", "\xED\x40"));
}

}  // namespace
