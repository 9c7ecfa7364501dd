// A vCard file a person brings: any bytes, detected or read as CP932. Every field comes out as
// UTF-8 and every entry made of a card fits its fields (address_book_check.h).
#include "contacts/address_book_reader.h"
#include "contacts/vcard_reader.h"
#include "fuzz/address_book_check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    CheckAddressBook(ReadAddressBook(bytes, "book.vcf"));
    CheckAddressBook(ReadAddressBook(bytes, "book.vcf", TextCharset::Cp932));
    (void)ReadVCards(bytes, TextCharset::Cp932);
    return 0;
}
