/*
 * Decodes an address book's bytes to UTF-8, settles the format and passes the text to the vCard or
 * the CSV reader. ReadAddressBook collects the contacts in a book by giving
 * ReadAddressBookTextEach a sink that keeps them.
 */
#include "contacts/address_book_reader.h"

#include "contacts/address_book_text.h"
#include "contacts/contact_text.h"
#include "contacts/csv_address_book.h"
#include "contacts/vcard_reader.h"

AddressBookFormat AddressBookFormatOf(const std::filesystem::path& name, std::string_view utf8) {
    const std::string extension = AsciiLower(name.extension().string());
    if (extension == ".vcf" || extension == ".vcard") return AddressBookFormat::VCard;
    if (extension == ".csv") return AddressBookFormat::Csv;
    // Only the first 64 bytes are examined, trimmed and upper-cased, so " begin:vcard" counts as
    // vCard too.
    return AsciiUpper(Trimmed(utf8.substr(0, 64))).starts_with("BEGIN:VCARD")
               ? AddressBookFormat::VCard
               : AddressBookFormat::Csv;
}

AddressBookRead ReadAddressBook(std::string_view bytes, const std::filesystem::path& name,
                                std::optional<TextCharset> forced) {
    AddressBookRead read;
    AddressBookText text = DecodeAddressBookText(bytes, forced);
    read.Charset = text.Charset;
    read.Note = std::move(text.Note);
    // Charset and Note are already set here, while Format keeps its default and the book stays
    // empty.
    if (!text.Error.empty()) {
        read.Error = text.Error;
        return read;
    }
    read.Format = AddressBookFormatOf(name, text.Utf8);
    AddressBook& book = read.Book;
    ReadAddressBookTextEach(text.Utf8, read.Format, text.Charset, book.Columns, KeepIn(book));
    return read;
}

void ReadAddressBookTextEach(std::string_view utf8, AddressBookFormat format, TextCharset charset,
                             std::vector<std::string>& columns, const ContactSink& take) {
    if (format == AddressBookFormat::VCard) {
        ReadVCardsEach(utf8, charset, take);
    } else {
        ReadCsvAddressBookEach(utf8, columns, take);
    }
}
