// Readings turned into the half-width katakana the phone book stores.
#include "platform/kana_reading.h"

#include <gtest/gtest.h>

namespace {

struct ReadingCase {
    const char* utf8;
    std::optional<std::string> cp932;
};

TEST(KanaReading, HiraganaAndKatakanaBecomeHalfWidthAnythingElseIsRefused) {
    const ReadingCase cases[] = {
        {"やまだ", "\xD4\xCF\xC0\xDE"},                       // ﾔﾏﾀﾞ
        {"ヤマダ　タロウ", "\xD4\xCF\xC0\xDE \xC0\xDB\xB3"},  // ideographic space to a blank
        {"ﾔﾏﾀﾞ", "\xD4\xCF\xC0\xDE"},                         // already half width
        {"パーティー", "\xCA\xDF\xB0\xC3\xA8\xB0"},           // ﾊﾟｰﾃｨｰ
        {"ＡＢＣ１２", "ABC12"},
        {"abc-1", "abc-1"},
        {"", ""},
        {"山田", std::nullopt},
        {"やまだ♪", std::nullopt},
        {"\xFF\xFE", std::nullopt},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(HalfWidthKanaReading(c.utf8), c.cp932);
    }
}

}  // namespace
