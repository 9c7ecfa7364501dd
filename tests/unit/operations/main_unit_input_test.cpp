/*
 * Checks the two texts a user enters for the main unit, the host and the password. CheckHostText
 * classifies the host and hands back its CP932 form only when it is accepted; HostCheckMessage
 * turns the other outcomes into the text to show.
 */
#include "operations/main_unit_input.h"

#include <gtest/gtest.h>

namespace {

TEST(MainUnitInput, HostTexts) {
    struct Case {
        std::string text;
        HostCheck expected;
        std::string cp932;
    };
    // Half-width katakana passes because CP932 holds it in one byte, here 0xB1. Text that CP932
    // cannot express is reported as double-byte too, and 64 characters are the longest host
    // accepted.
    const Case cases[] = {
        {"", HostCheck::Empty, ""},
        {"192.168.1.10", HostCheck::Ok, "192.168.1.10"},
        {"main-unit.local", HostCheck::Ok, "main-unit.local"},
        // Half-width katakana, blanks and punctuation pass, as in the dialog.
        {"ｱ b!", HostCheck::Ok, "\xB1 b!"},
        {"host①", HostCheck::DoubleByte, ""},
        {"ｈｏｓｔ", HostCheck::DoubleByte, ""},
        // No CP932 form at all.
        {"h\xC3\xA9llo\xF0\x9F\x98\x80", HostCheck::DoubleByte, ""},
        {std::string(64, 'a'), HostCheck::Ok, std::string(64, 'a')},
        {std::string(65, 'a'), HostCheck::TooLong, ""},
    };
    for (const Case& c : cases) {
        std::string cp932;
        EXPECT_EQ(CheckHostText(c.text, cp932), c.expected) << c.text;
        EXPECT_EQ(cp932, c.cp932) << c.text;
        EXPECT_EQ(HostCheckMessage(c.expected).empty(), c.expected == HostCheck::Ok) << c.text;
    }
    EXPECT_EQ(HostCheckMessage(HostCheck::Empty),
              "\nホスト名または、IPアドレスを入力してください。\n");
    EXPECT_EQ(HostCheckMessage(HostCheck::DoubleByte),
              "\nホスト名は半角英数字で入力してください。\n");
}

TEST(MainUnitInput, PasswordIsExactlyFourDigits) {
    for (const char* good : {"0000", "1234", "9876"}) EXPECT_TRUE(IsValidPassword(good)) << good;
    // A blank does not count as a digit, and neither do full-width digits.
    for (const char* bad : {"", "1", "123", "12345", "12a4", " 123", "１２３４"}) {
        EXPECT_FALSE(IsValidPassword(bad)) << bad;
    }
}

}  // namespace
