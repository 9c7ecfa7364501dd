// CSV address books found by their column titles, and the CSV rows under them.
#include "contacts/csv_address_book.h"

#include <gtest/gtest.h>

#include "contacts/csv_table.h"
#include "unit/contacts/contact_printer.h"

namespace {

// The first test gives ReadCsvAddressBook whole CSV texts with differing column titles and
// compares the one contact each yields with one built by hand. The second tests the layer of rows:
// ReadCsvRows splits text into fields and CsvLine writes a row back, and the two must undo each
// other. Everything runs on strings in memory, with no file and no phone book involved.
struct CsvBookCase {
    const char* name;
    std::string text;
    Contact expected;  // the first contact, SourceFields not compared
};

TEST(CsvAddressBook, FindsTheColumnsByTheirTitles) {
    const CsvBookCase cases[] = {
        {"web address book export, several numbers in one field, typed phones",
         "Name,Given Name,Family Name,Yomi Name,Given Name Yomi,Family Name Yomi,"
         "Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n"
         "\"Yamada, Taro\",Taro,Yamada,,たろう,やまだ,Mobile,090-1111-2222 ::: 080-3333-4444,"
         "* Work,03-1234-5678\r\n",
         [] {
             // The first phone field holds two numbers parted by ":::", and both take the type
             // Mobile. The star before Work is ignored, and the empty Yomi Name leaves Reading
             // empty.
             Contact c;
             c.DisplayName = "Yamada, Taro";
             c.GivenName = "Taro";
             c.FamilyName = "Yamada";
             c.GivenReading = "たろう";
             c.FamilyReading = "やまだ";
             c.Phones = {{"090-1111-2222", PhoneKind::Mobile},
                         {"080-3333-4444", PhoneKind::Mobile},
                         {"03-1234-5678", PhoneKind::Work}};
             return c;
         }()},
        {"mail program export",
         "First Name,Last Name,Company,Business Phone,Home Phone,Mobile Phone\n"
         "Hanako,Sato,ACME,03-1111-2222,,090-0000-1111\n",
         [] {
             // The empty Home Phone adds no phone, and DisplayName stays empty when only the
             // name's parts have columns.
             Contact c;
             c.GivenName = "Hanako";
             c.FamilyName = "Sato";
             c.Company = "ACME";
             c.Phones = {{"03-1111-2222", PhoneKind::Work}, {"090-0000-1111", PhoneKind::Mobile}};
             return c;
         }()},
        {"Japanese titles, a quoted field with a line break, titles with blanks",
         " 氏名 ,フリガナ,メモ,電話番号,携帯電話\r\n山田 太郎,ヤマダ タロウ,\"一行目\r\n二行目\","
         "03-1234-5678,090-1111-2222\r\n",
         [] {
             // The blanks around the title 氏名 do not hide it, and the line break inside the quoted
             // memo does not end the record.
             Contact c;
             c.DisplayName = "山田 太郎";
             c.Reading = "ヤマダ タロウ";
             c.Phones = {{"03-1234-5678", PhoneKind::Other}, {"090-1111-2222", PhoneKind::Mobile}};
             return c;
         }()},
        {"split readings under full-width brackets",
         "姓,名,姓（フリガナ）,名（フリガナ）,電話\r\n山田,太郎,やまだ,たろう,0312345678\r\n",
         [] {
             Contact c;
             c.FamilyName = "山田";
             c.GivenName = "太郎";
             c.FamilyReading = "やまだ";
             c.GivenReading = "たろう";
             c.Phones = {{"0312345678", PhoneKind::Other}};
             return c;
         }()},
    };
    for (const CsvBookCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddressBook book = ReadCsvAddressBook(c.text);
        ASSERT_EQ(book.Contacts.size(), 1u);
        Contact read = book.Contacts[0];
        // There is one source field to each column. They are cleared next because the expected
        // contacts carry none and would compare unequal.
        EXPECT_EQ(read.SourceFields.size(), book.Columns.size());
        read.SourceFields.clear();
        EXPECT_EQ(read, c.expected);
    }
}

TEST(CsvTable, ReadsQuotedFieldsAndWritesThemBack) {
    const std::string text = "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\r\n\"line\nbreak\",,x\n\"\"\r\nlast";
    std::vector<int> lines;
    const std::vector<CsvRow> rows = ReadCsvRows(text, &lines);
    const std::vector<CsvRow> expected = {
        {"a", "b,c", "say \"hi\""}, {"line\nbreak", "", "x"}, {""}, {"last"}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(lines, (std::vector<int>{1, 3, 5, 6}));
    // The row with one empty field has to be written as a quoted field, since a blank line would
    // be read back as no row.
    for (const CsvRow& row : expected) {
        EXPECT_EQ(ReadCsvRows(CsvLine(row)), std::vector<CsvRow>{row});
    }
    // A leading blank is reason enough for quotes, just as a comma is.
    EXPECT_EQ(CsvLine({"a", "b,c", " pad"}), "a,\"b,c\",\" pad\"\r\n");
}

}  // namespace
