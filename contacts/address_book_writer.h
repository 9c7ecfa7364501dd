// The speed-dial table written as an address book, so that it can go into a phone or a mail
// program: vCard 3.0 or CSV with a column line, both UTF-8. What is written here and imported
// again gives the same names, readings and numbers.
#pragma once

#include <string>
#include <vector>

#include "contacts/contact_placement.h"
#include "phonebook/phone_book_bank.h"

// The entries of the range that have a phone number, in number order, as contacts: the name
// as the display name, the reading as the family reading up to its first blank and the given
// reading after it, the number as a work phone.
std::vector<Contact> SpeedDialContacts(const PhoneBookBank& bank, SpeedDialRange range);

// vCard 3.0, CR LF line ends: FN, N, X-PHONETIC-LAST-NAME, X-PHONETIC-FIRST-NAME and
// SORT-STRING (the whole reading), TEL;TYPE=WORK,VOICE.
std::string VCardText(const std::vector<Contact>& contacts);

// A UTF-8 CSV (with its byte-order mark, so that spreadsheets read it as UTF-8) under the
// column line of kExportCsvColumns.
std::string AddressBookCsvText(const std::vector<Contact>& contacts);

// A contact's fields in the columns of kExportCsvColumns: every number in the one value column,
// separated by " ::: ", under the kind of the first.
std::vector<std::string> ExportCsvFields(const Contact& contact);
