// A contact as an address book holds it, read from a vCard or a CSV row: UTF-8 text, the
// reading as the book wrote it, every phone number with its kind.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

enum class PhoneKind { Other, Work, Home, Mobile, Fax };

struct ContactPhone {
    std::string Number;  // as written in the book ("+81 3-1234-5678", "tel:03...")
    PhoneKind Kind = PhoneKind::Other;
    bool operator==(const ContactPhone&) const = default;
};

struct Contact {
    std::string DisplayName;  // FN, "Name", 氏名
    std::string FamilyName;
    std::string GivenName;
    std::string Company;
    std::string FamilyReading;
    std::string GivenReading;
    std::string Reading;  // a whole reading not split into family and given (SORT-STRING, フリガナ)
    std::vector<ContactPhone> Phones;
    // A CSV row's fields as read, so that a refused row can be written back in its own columns.
    std::vector<std::string> SourceFields;
    // Why the reader could not read the record whole (a card without its end); such a contact
    // is refused with this reason. Empty when it was read whole.
    std::string Problem;
    bool operator==(const Contact&) const = default;
};

// What a reader gives: the contacts in the source's order, and for a CSV book its column line.
struct AddressBook {
    std::vector<Contact> Contacts;
    std::vector<std::string> Columns;  // empty for vCard
    std::vector<int> SourceLines;      // for each contact, the file's line (from 1) it begins on
};

// Takes a reader's contacts one at a time, in the source's order, with the file's line (from 1)
// each begins on, so that a large book is read without holding every contact. May move from it.
using ContactSink = std::function<void(Contact& contact, int sourceLine)>;

// A sink that keeps every contact, with its line, in `book`.
inline ContactSink KeepIn(AddressBook& book) {
    return [&book](Contact& contact, int sourceLine) {
        book.Contacts.push_back(std::move(contact));
        book.SourceLines.push_back(sourceLine);
    };
}
