// A vCard file a person brings: any bytes, in any of the encodings it may be read in.
#include "contacts/address_book_reader.h"
#include "contacts/vcard_reader.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    (void)ReadAddressBook(bytes, "book.vcf");
    (void)ReadAddressBook(bytes, "book.vcf", TextCharset::Cp932);
    (void)ReadVCards(bytes, TextCharset::Cp932);
    return 0;
}
