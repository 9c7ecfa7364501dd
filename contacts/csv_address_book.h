// An address book kept as CSV with a column line (a web address book's or a mail program's
// export, a spreadsheet): the columns are found by their titles, in English or Japanese, and
// every row becomes a contact in its own columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"

// `utf8` is the file's text in UTF-8. The first record is the column line; columns whose title
// is not known are kept in the rows but not read. Never fails: a file without a known column
// gives contacts without names or numbers, which the mapping refuses.
AddressBook ReadCsvAddressBook(std::string_view utf8);

// The same contacts handed to `take` one at a time; `columns` holds the column line before the
// first is.
void ReadCsvAddressBookEach(std::string_view utf8, std::vector<std::string>& columns,
                            const ContactSink& take);

// True for the characters a spreadsheet opens a field with as a formula (= + - @) or takes as a
// control (TAB, CR): a rejects file writes such a field after a "'", and a CSV field of "'" and
// one of them is read without the "'".
constexpr bool IsFormulaStart(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// True when one of the titles is a column a contact's name or phone number is read from.
bool HasAddressBookColumns(const std::vector<std::string>& titles);

// The titles of the CSV that export writes (and that ReadCsvAddressBook reads back).
extern const char* const kExportCsvColumns[4];
