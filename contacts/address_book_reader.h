// An address book file's bytes read into contacts: the text decoded (address_book_text.h), then
// read as vCard or as CSV with a column line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "platform/text_encoding.h"

enum class AddressBookFormat { VCard, Csv };

struct AddressBookRead {
    AddressBook Book;
    AddressBookFormat Format = AddressBookFormat::Csv;
    TextCharset Charset = TextCharset::Utf8;
    std::string Error;  // why nothing could be read; empty when the book was read
    std::string Note;   // how the charset was chosen when the bytes allowed two; else empty
};

// The format by the file name's extension (.vcf, .vcard; .csv), else by the text: one that
// begins with "BEGIN:VCARD" is vCard, anything else CSV.
AddressBookFormat AddressBookFormatOf(const std::filesystem::path& name, std::string_view utf8);

// Reads the bytes of the file `name` (used for its extension only); `forced` overrides the
// detected encoding.
AddressBookRead ReadAddressBook(std::string_view bytes, const std::filesystem::path& name,
                                std::optional<TextCharset> forced = std::nullopt);

// The contacts of a decoded text (address_book_text.h) handed to `take` one at a time, so that a
// large book is read without holding them all; `columns` gets a CSV book's column line before
// the first contact. `charset` is what the file was written in.
void ReadAddressBookTextEach(std::string_view utf8, AddressBookFormat format, TextCharset charset,
                             std::vector<std::string>& columns, const ContactSink& take);
