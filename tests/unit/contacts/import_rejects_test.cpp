// The rejects file: refused records in their own columns, safe to open in a spreadsheet, and
// read back by import as they were.
#include "contacts/import_rejects.h"

#include <gtest/gtest.h>

#include "contacts/address_book_reader.h"
#include "contacts/csv_address_book.h"

namespace {

TEST(ImportRejects, FieldsASpreadsheetWouldRunAreQuotedAndImportReadsThemBack) {
    const std::string source =
        "Name,Phone,Note\r\n"
        "\"=HYPERLINK(\"\"http://x\"\")\",+1 555 0100,@SUM(A1)\r\n"
        "-Minus,03-1234 ext. 5,plain\r\n"
        "Kept,0312345678,x\r\n";
    const AddressBook book = ReadCsvAddressBook(source);
    ImportPlan plan;
    plan.Records.resize(3);
    plan.Records[0].Refusal = "=1+1";
    plan.Records[1].Refusal = "phone number 03-1234 ext. 5: 'e' cannot be dialled";
    const std::string rejects = ImportRejectsCsv(book, plan);
    EXPECT_EQ(
        rejects,
        "\xEF\xBB\xBFName,Phone,Note,理由\r\n"
        "\"'=HYPERLINK(\"\"http://x\"\")\",'+1 555 0100,'@SUM(A1),'=1+1\r\n"
        "'-Minus,03-1234 ext. 5,plain,phone number 03-1234 ext. 5: 'e' cannot be dialled\r\n");

    // Mended and imported again, the fields are what the source held.
    const AddressBookRead again = ReadAddressBook(rejects, "rejects.csv");
    ASSERT_EQ(again.Book.Contacts.size(), 2u);
    EXPECT_EQ(again.Book.Contacts[0].DisplayName, "=HYPERLINK(\"http://x\")");
    ASSERT_EQ(again.Book.Contacts[0].Phones.size(), 1u);
    EXPECT_EQ(again.Book.Contacts[0].Phones[0].Number, "+1 555 0100");
    EXPECT_EQ(again.Book.Contacts[1].DisplayName, "-Minus");
    // A name that begins with "'" before anything else keeps it.
    EXPECT_EQ(ReadCsvAddressBook("Name\r\n'Tis\r\n").Contacts[0].DisplayName, "'Tis");
}

}  // namespace
