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

// Why a contact gives no entry, as values, so that each front end words it in its own language.
enum class RefusalKind {
    None,
    NoPhone,
    NoWorkPhone,
    NoMobilePhone,
    CannotDial,     // Number holds Character, which the field cannot hold
    CannotWait,     // Number holds 'w' (wait for a key; Character), which the field has no form of
    NoDigits,       // Number
    TooLong,        // Number is longer than the field
    UsageListFull,  // the list of Usage already holds its 30 numbers
    NotRead,        // the reader could not read the record whole (Contact::Problem says why)
};

struct ContactRefusal {
    RefusalKind Kind = RefusalKind::None;
    std::string Number;     // UTF-8, the phone number as the book wrote it
    std::string Character;  // UTF-8, one character
    int Usage = 0;
    std::string Problem;  // NotRead: the reader's reason, English
};

// The English text of the command line's report ("no phone number", "phone number 03-1: ...").
std::string RefusalText(const ContactRefusal& refusal);

// What was changed on the way from the contact to its entries.
enum class ContactNoteKind {
    NameCharactersReplaced,  // Detail: each character Shift_JIS cannot hold and what it became,
                             // "ß→ss, 😀→?"
    NameControlBlanked,      // control characters of the name became blanks
    NameSignsBlanked,        // Detail: the signs (, " \ < >) of the name that became blanks
    NameCut,                 // Detail: the bytes kept
    ReadingLeftOut,          // Detail: the reading; only kana and ASCII can be stored
    ReadingInLatin,          // Detail: the reading, left out: Latin letters are no kana reading
    ReadingControlBlanked,   // control characters of the reading became blanks
    ReadingSignsBlanked,     // Detail: the signs of the reading that became blanks
    ReadingCut,              // Detail: the characters kept
};

struct ContactNote {
    ContactNoteKind Kind;
    std::string Detail;  // UTF-8
    std::string Text;    // English, for the command line's report
};

struct ContactEntries {
    std::vector<ExchangeRecord> Entries;  // trunk group binary, ready for a put
    std::vector<ContactNote> Notes;
    std::string Refusal;  // English (RefusalText of Why); empty when the contact gives entries
    ContactRefusal Why;   // Number: the number the refusal is about, as the book wrote it
};

ContactEntries MapContact(const Contact& contact, const ContactEntryOptions& options);

// The name a contact goes by, in UTF-8: its display name, else family and given name, else its
// company.
std::string ContactName(const Contact& contact);

// The phone number as the phone book dials it: "+81" becomes "0" (a "(0)" after it dropped),
// blanks, brackets and dots are left out, full-width characters become ASCII; hyphens, "*", "#",
// "P" and "M" stay, since the field holds them. nullopt, with the reason, when a character the
// field refuses remains, the number is longer than 24 characters, or nothing remains.
std::optional<std::string> DialNumber(std::string_view number, ContactRefusal& reason);
