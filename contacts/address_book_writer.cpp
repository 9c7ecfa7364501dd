/*
 * Turns speed-dial entries into address book text in two steps: the entries of a bank become
 * contacts, and a list of contacts becomes one string, vCard or CSV. The first step converts the
 * CP932 fields to UTF-8, so the text builders work on UTF-8 throughout. A CSV row and the column
 * line above it are built apart, so both must keep the same column order.
 */
#include "contacts/address_book_writer.h"

#include <cstring>

#include "contacts/contact_entry.h"
#include "contacts/csv_address_book.h"
#include "contacts/csv_table.h"
#include "phonebook/dial_code.h"
#include "phonebook/fixed_field.h"
#include "platform/text_encoding.h"

namespace {

template <std::size_t N>
std::string FieldUtf8(const std::array<char, N>& field) {
    return Cp932ToUtf8Lossy(FieldText(field));
}

// A text value of vCard 3.0: backslash, comma, semicolon and line breaks escaped.
std::string Escaped(std::string_view text) {
    std::string escaped;
    // Going byte by byte works on UTF-8, whose multi-byte characters hold no byte below 0x80. A CR
    // is dropped and the LF escaped, so a CR LF pair gives a single \n and cannot end the property
    // line early.
    for (char c : text) {
        if (c == '\\' || c == ',' || c == ';') {
            escaped.push_back('\\');
            escaped.push_back(c);
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c != '\r') {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::string PhoneKindTitle(PhoneKind kind) {
    switch (kind) {
        case PhoneKind::Work:
            return "Work";
        case PhoneKind::Home:
            return "Home";
        case PhoneKind::Mobile:
            return "Mobile";
        case PhoneKind::Fax:
            return "Fax";
        case PhoneKind::Other:
            break;
    }
    return "Other";
}

std::string WholeReading(const Contact& contact) {
    if (contact.GivenReading.empty()) return contact.FamilyReading;
    return contact.FamilyReading + " " + contact.GivenReading;
}

}  // namespace

std::vector<Contact> SpeedDialContacts(const PhoneBookBank& bank, SpeedDialRange range) {
    std::vector<Contact> contacts;
    // Both ends of the range are included and the table size caps the upper one; First is not
    // checked, so it must be 0 or more.
    for (int number = range.First; number <= range.Last && number < kSpeedDialCount; ++number) {
        const SpeedDialEntry& entry = bank.SpeedDial[number];
        if (entry.PhoneNumber[0] == '\0') continue;
        Contact& contact = contacts.emplace_back();
        contact.DisplayName = FieldUtf8(entry.Name);
        const std::string reading = FieldUtf8(entry.Reading);
        // Without a blank, find gives npos and substr keeps the whole reading as the family part.
        // With "ｱ ｲ ｳ" the family part is "ｱ" and the given part "ｲ ｳ".
        const std::size_t blank = reading.find(' ');
        contact.FamilyReading = reading.substr(0, blank);
        if (blank != std::string::npos) contact.GivenReading = reading.substr(blank + 1);
        contact.Phones.push_back({UnpackPhoneNumber(entry.PhoneNumber), PhoneKind::Work});
    }
    return contacts;
}

std::string VCardText(const std::vector<Contact>& contacts) {
    std::string text;
    for (const Contact& contact : contacts) {
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        text += "FN:" + Escaped(contact.DisplayName) + "\r\n";
        // The name is not split, so it fills the first of N's five parts; the semicolons after it
        // are separators and stay outside Escaped.
        text += "N:" + Escaped(contact.DisplayName) + ";;;;\r\n";
        if (!contact.FamilyReading.empty()) {
            text += "X-PHONETIC-LAST-NAME:" + Escaped(contact.FamilyReading) + "\r\n";
        }
        if (!contact.GivenReading.empty()) {
            text += "X-PHONETIC-FIRST-NAME:" + Escaped(contact.GivenReading) + "\r\n";
        }
        if (const std::string reading = WholeReading(contact); !reading.empty()) {
            text += "SORT-STRING:" + Escaped(reading) + "\r\n";
        }
        for (const ContactPhone& phone : contact.Phones) {
            text += "TEL;TYPE=WORK,VOICE:" + Escaped(phone.Number) + "\r\n";
        }
        text += "END:VCARD\r\n";
    }
    return text;
}

std::vector<std::string> ExportCsvFields(const Contact& contact) {
    std::string reading = WholeReading(contact);
    // SpeedDialContacts leaves Reading empty; this serves contacts whose book gave one unsplit
    // reading.
    if (reading.empty()) reading = contact.Reading;
    std::string numbers;
    for (const ContactPhone& phone : contact.Phones) {
        numbers += (numbers.empty() ? "" : " ::: ") + phone.Number;
    }
    const std::string kind = contact.Phones.empty() ? "" : PhoneKindTitle(contact.Phones[0].Kind);
    return {ContactName(contact), reading, kind, numbers};
}

std::string AddressBookCsvText(const std::vector<Contact>& contacts) {
    std::string text = "\xEF\xBB\xBF";
    text += CsvLine({std::begin(kExportCsvColumns), std::end(kExportCsvColumns)});
    for (const Contact& contact : contacts) text += CsvLine(ExportCsvFields(contact));
    return text;
}
