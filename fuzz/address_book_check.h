// What every address book read must give, whatever its bytes: UTF-8 text in every field, and
// entries whose reading holds only ASCII and half-width katakana and whose number only dial
// characters; a contact gives entries or a reason, never both or neither.
#pragma once

#include <cstdlib>

#include "contacts/address_book_reader.h"
#include "contacts/contact_entry.h"
#include "fuzz/utf8_check.h"
#include "phonebook/dial_code.h"
#include "phonebook/fixed_field.h"

inline void CheckAddressBook(const AddressBookRead& read) {
    ContactEntryOptions options;
    options.Phones = PhoneChoice::All;
    for (const Contact& contact : read.Book.Contacts) {
        for (const std::string* text :
             {&contact.DisplayName, &contact.FamilyName, &contact.GivenName, &contact.Company,
              &contact.FamilyReading, &contact.GivenReading, &contact.Reading}) {
            if (!IsValidUtf8(*text)) std::abort();
        }
        for (const ContactPhone& phone : contact.Phones) {
            if (!IsValidUtf8(phone.Number)) std::abort();
        }
        const ContactEntries mapped = MapContact(contact, options);
        if (mapped.Refusal.empty() == mapped.Entries.empty()) std::abort();
        for (const ExchangeRecord& entry : mapped.Entries) {
            for (unsigned char c : FieldText(entry.Reading)) {
                if (c < 0x20 || (c > 0x7E && (c < 0xA1 || c > 0xDF))) std::abort();
            }
            for (char c : FieldText(entry.PhoneNumber)) {
                if (DialCodeOf(c) < 0) std::abort();
            }
        }
    }
}
