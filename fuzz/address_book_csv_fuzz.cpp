// A CSV address book a person brings: any bytes, read under its column titles. Every field comes
// out as UTF-8, every row keeps its fields, and every entry made of a row fits its fields.
#include <cstdlib>

#include "contacts/address_book_reader.h"
#include "contacts/csv_address_book.h"
#include "contacts/csv_table.h"
#include "fuzz/address_book_check.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = FuzzText(data, size);
    const AddressBookRead read = ReadAddressBook(bytes, "book.csv");
    CheckAddressBook(read);
    // A row written again reads back as the same row.
    for (const Contact& contact : read.Book.Contacts) {
        if (contact.SourceFields.empty()) continue;
        const std::vector<CsvRow> again = ReadCsvRows(CsvLine(contact.SourceFields));
        if (again.size() != 1 || again[0] != contact.SourceFields) std::abort();
    }
    (void)ReadCsvAddressBook(bytes);
    return 0;
}
