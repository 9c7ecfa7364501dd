// The encoding of an address book file: marks, UTF-8, CP932 and the forced charset.
#include "contacts/address_book_text.h"

#include <gtest/gtest.h>

#include "contacts/address_book_reader.h"

namespace {

// One input and what decoding it must give. With forced set to nullopt the charset is detected;
// charset is compared for failing inputs too.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::optional<TextCharset> forced;
    TextCharset charset;
    std::string utf8;  // expected text; empty with an error
    bool error;
};

TEST(AddressBookText, FindsTheEncodingOrTakesTheGivenOne) {
    // 71 5C is U+5C71 in little-endian order, and the three-byte input stops halfway through that
    // character. E5 B1 B1 is one character in UTF-8 but two in CP932, so the forced charset
    // decides. In the last case F1 80 81 81 is U+40041, in a plane without assigned characters,
    // and F1 80 falls in CP932's user-defined range, so neither reading is accepted. The unescaped
    // Japanese text is UTF-8 only if the compiler's execution charset is.
    const DecodeCase cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF山田", std::nullopt, TextCharset::Utf8, "山田", false},
        {"UTF-8 without a mark", "山田", std::nullopt, TextCharset::Utf8, "山田", false},
        {"UTF-16LE with its mark", std::string("\xFF\xFE\x71\x5C\x30\x75", 6), std::nullopt,
         TextCharset::Utf16Le, "山田", false},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\x5C\x71\x75\x30", 6), std::nullopt,
         TextCharset::Utf16Be, "山田", false},
        {"CP932 when not UTF-8", "\x8E\x52\x93\x63", std::nullopt, TextCharset::Cp932, "山田",
         false},
        {"forced CP932 on bytes that are also UTF-8", "\xE5\xB1\xB1", TextCharset::Cp932,
         TextCharset::Cp932, "螻ｱ", false},
        {"forced UTF-8 drops its mark",
         "\xEF\xBB\xBF"
         "a",
         TextCharset::Utf8, TextCharset::Utf8, "a", false},
        {"forced UTF-8 on CP932 bytes", "\x8E\x52\x93\x63", TextCharset::Utf8, TextCharset::Utf8,
         "", true},
        {"UTF-16 cut in a character", std::string("\xFF\xFE\x71", 3), std::nullopt,
         TextCharset::Utf16Le, "", true},
        {"neither UTF-8 nor CP932", "\x81\x20\xFF", std::nullopt, TextCharset::Cp932, "", true},
        // CP932 half-width kana pairs that are also UTF-8 (ﾐｷ is UTF-8's Cyrillic з).
        {"CP932 ﾐｷ, also UTF-8", "Name\r\n\xD0\xB7", std::nullopt, TextCharset::Cp932, "Name\r\nﾐｷ",
         false},
        {"CP932 ﾕｷ ﾐｷ, also UTF-8", "\xD5\xB7 \xD0\xB7", std::nullopt, TextCharset::Cp932, "ﾕｷ ﾐｷ",
         false},
        {"UTF-8 Latin letters stay UTF-8", "Jos\xC3\xA9 M\xC3\xBCller", std::nullopt,
         TextCharset::Utf8, "José Müller", false},
        {"UTF-8 kana and kanji stay UTF-8", "やまだ 山田", std::nullopt, TextCharset::Utf8,
         "やまだ 山田", false},
        {"valid in both, plain text in neither", "\xD0\xB7\xF1\x80\x81\x81", std::nullopt,
         TextCharset::Utf8, "", true},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AddressBookText text = DecodeAddressBookText(c.bytes, c.forced);
        EXPECT_EQ(text.Charset, c.charset);
        EXPECT_EQ(text.Utf8, c.utf8);
        // The error is compared as present or absent, which leaves its wording free.
        EXPECT_EQ(!text.Error.empty(), c.error);
    }
}

// A known extension wins over the content, and its case does not matter: a.csv stays CSV although
// the text begins as a vCard. Otherwise the text decides, with leading blanks, line ends and case
// ignored, and CSV is what remains.
TEST(AddressBookText, TheFormatComesFromTheExtensionOrTheText) {
    EXPECT_EQ(AddressBookFormatOf("a.VCF", "x,y"), AddressBookFormat::VCard);
    EXPECT_EQ(AddressBookFormatOf("a.csv", "BEGIN:VCARD"), AddressBookFormat::Csv);
    EXPECT_EQ(AddressBookFormatOf("a.txt", "\r\n begin:vcard\r\n"), AddressBookFormat::VCard);
    EXPECT_EQ(AddressBookFormatOf("a", "Name,Phone"), AddressBookFormat::Csv);
    // The reader has to reach the same choice by itself for a .txt file and then parse it
    // accordingly.
    const AddressBookRead read = ReadAddressBook("BEGIN:VCARD\nFN:A\nEND:VCARD\n", "a.txt");
    EXPECT_EQ(read.Format, AddressBookFormat::VCard);
    ASSERT_EQ(read.Book.Contacts.size(), 1u);
    EXPECT_EQ(read.Book.Contacts[0].DisplayName, "A");
}

}  // namespace
