// Whole address book files read from their bytes: what a hostile or broken file must not get past
// the readers.
#include "contacts/address_book_reader.h"

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace {

// Inputs that once gave fields that are not UTF-8 (text above U+10FFFF taken as UTF-8).
TEST(AddressBookReader, EveryFieldOfAnyInputIsWellFormedUtf8) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        const char* file;
    };
    // F7 B8 AB B2 would decode to U+1F8AF2 and F5 9E 92 9E to U+15E49E, both above U+10FFFF,
    // although their bytes have the shape of four-byte UTF-8. F3 B8 AB B2 and F1 9E 92 9E are
    // valid sequences beside them. The s suffix keeps the zero bytes; as a C string the CSV input
    // would end after "Name,".
    const Case cases[] = {
        {"vCard with a 4-byte sequence above U+10FFFF",
         "BEGIN:VCARD\r\nVERSIO:N3.0\r\nFN:Yamada\r\n  Taro\xf3\xb8\xab\xb2"
         "C-LAENCODIN=\"cLiii  Taro\xf7\xb8\xab\xb2"
         "C-LAENCODIJ=\"work,voice\":PE=CELLiAiiiiiiiiiii2=\nEND:AVCAi2=\nEND:VCARD\r\n"s,
         "book.vcf"},
        {"CSV with zero bytes, lone CRs and lead bytes F1 and F5",
         "Name,\x00\x00\x00\x00\x00\x00\x00\r\r\x00\x00\x00\x01\r?\r\x00\xf5\x9e\x92\x9e"
         "d\ra:e,\x0e\x00\x00\x00\x01\r>\r\x00\x00\x00q\x00\x01\x00\x00\x00\x00\x00\x00\x01\r"
         "\xf1\x9e\x92\x9e\x00\x00\r\r\r\r\r\r\x00\x00\x00\x01\r?\r\r\xf1\x9e\x92\x9e"
         "d\re"s,
         "book.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes go through detection, forced CP932 and forced UTF-8, since the promise
        // must hold whichever way the text is decoded.
        for (const std::optional<TextCharset> forced :
             {std::optional<TextCharset>(), std::optional(TextCharset::Cp932),
              std::optional(TextCharset::Utf8)}) {
            const AddressBookRead read = ReadAddressBook(c.bytes, c.file, forced);
            // No contact count is asserted: an input that yields no contacts passes, as the rule
            // concerns what comes out.
            for (const Contact& contact : read.Book.Contacts) {
                for (const std::string* text :
                     {&contact.DisplayName, &contact.FamilyName, &contact.GivenName,
                      &contact.Company, &contact.FamilyReading, &contact.GivenReading,
                      &contact.Reading}) {
                    EXPECT_TRUE(IsWellFormedUtf8(*text)) << *text;
                }
                for (const ContactPhone& phone : contact.Phones) {
                    EXPECT_TRUE(IsWellFormedUtf8(phone.Number)) << phone.Number;
                }
                // Text kept beside the mapped fields is held to the same rule.
                for (const std::string& field : contact.SourceFields) {
                    EXPECT_TRUE(IsWellFormedUtf8(field)) << field;
                }
            }
        }
    }
}

}  // namespace
