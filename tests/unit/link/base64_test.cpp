#include "link/base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesWithFillCharacters) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"1", "MQ=="},
        {"12", "MTI="},
        {"123", "MTIz"},
        {"1234", "MTIzNA=="},
        {":1234", "OjEyMzQ="},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, DecodesAsWrittenForShortAndIrregularText) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"MTIz=MTIz", "123"},         // stops at the first "="
        {"MTI", "12"},                // missing fourth character
        {"MQ", "1"},                  // missing third and fourth
        {"M", ""},                    // one character gives no byte
        {"=MTIz", ""},                // fill character first
        {"MTIzNA==garbage", "1234"},  // nothing after the fill is read
        // Characters outside the alphabet count as 63 (all ones), like "/".
        {"*/*/", "\xFF\xFF\xFF"},
        {"M!Iz", std::string("\x33\xF2\x33", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}
