// A contact turned into speed-dial entries: the name and reading as the fields hold them (CP932,
// cut on a character boundary), one entry for each chosen phone number, with the usage, group
// and trunk group the import was given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/contact.h"
#include "phonebook/phone_book_bank.h"

// Which of a contact's numbers become entries.
enum class PhoneChoice { First, All, Work, Mobile };

// "first", "all", "work", "mobile"; nullopt for anything else.
std::optional<PhoneChoice> PhoneChoiceNamed(std::string_view name);

struct ContactEntryOptions {
    PhoneChoice Phones = PhoneChoice::First;
    std::string Usage = "1";   // "1", "2" or "101" to "120"
    std::string Group = "01";  // "01" to "15"
    int TrunkGroup = 0;        // 0 to 6
};

struct ContactEntries {
    std::vector<ExchangeRecord> Entries;  // trunk group binary, ready for a put
    std::vector<std::string> Notes;       // what was changed on the way (UTF-8)
    std::string Refusal;                  // why the contact gives no entry; empty when it does
    std::string RefusedPhone;             // the number the refusal is about, as the book wrote it
};

ContactEntries MapContact(const Contact& contact, const ContactEntryOptions& options);

// The name a contact goes by, in UTF-8: its display name, else family and given name, else its
// company.
std::string ContactName(const Contact& contact);

// The phone number as the phone book dials it: "+81" becomes "0" (a "(0)" after it dropped),
// blanks, brackets and dots are left out, full-width characters become ASCII; hyphens, "*", "#",
// "P" and "M" stay, since the field holds them. nullopt, with the reason, when a character the
// field refuses remains, the number is longer than 24 characters, or nothing remains.
std::optional<std::string> DialNumber(std::string_view number, std::string& reason);
