// A CSV address book a person brings: any bytes, read with its column titles.
#include "contacts/address_book_reader.h"
#include "contacts/csv_address_book.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    (void)ReadAddressBook(bytes, "book.csv");
    (void)ReadCsvAddressBook(bytes);
    return 0;
}
