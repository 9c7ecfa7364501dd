/*
 * Turns CSV text with a title row into contacts. ColumnsOf matches the first row to column roles
 * through a normalised key of each title; ContactOf then reads each later row by those roles, and
 * the contact goes straight to the sink, so rows are not gathered here. ReadCsvAddressBook is the
 * same path with a sink made for an AddressBook. HasAddressBookColumns runs the title matching
 * alone, to tell whether a row of titles offers names or numbers.
 */
#include "contacts/csv_address_book.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contacts/contact_text.h"
#include "contacts/csv_table.h"

// TitleKey turns these into name, yominame, phone1-type and phone1-value, all of which ColumnOf
// recognises, so a file with these titles can be read back here. Changing one means checking it
// against ColumnOf.
const char* const kExportCsvColumns[4] = {"Name", "Yomi Name", "Phone 1 - Type", "Phone 1 - Value"};

namespace {

enum class ColumnRole {
    DisplayName,
    FamilyName,
    GivenName,
    Company,
    Reading,
    FamilyReading,
    GivenReading,
    Phone,       // a number of the column's kind
    PhoneValue,  // "Phone N - Value": numbers whose kind is in "Phone N - Type"
    PhoneType,
};

struct ColumnTitle {
    std::string_view title;  // as TitleKey gives it
    ColumnRole role;
    // Counts for the Phone role only; PhoneValue takes its kind from the row.
    PhoneKind kind = PhoneKind::Other;
};

// Titles in the form TitleKey gives: ASCII lower case, no blanks, full-width brackets as ASCII.
constexpr ColumnTitle kTitles[] = {
    {"name", ColumnRole::DisplayName},
    {"displayname", ColumnRole::DisplayName},
    {"fullname", ColumnRole::DisplayName},
    {"氏名", ColumnRole::DisplayName},
    {"名前", ColumnRole::DisplayName},
    {"表示名", ColumnRole::DisplayName},
    {"familyname", ColumnRole::FamilyName},
    {"lastname", ColumnRole::FamilyName},
    {"surname", ColumnRole::FamilyName},
    {"姓", ColumnRole::FamilyName},
    {"givenname", ColumnRole::GivenName},
    {"firstname", ColumnRole::GivenName},
    {"名", ColumnRole::GivenName},
    {"company", ColumnRole::Company},
    {"organization1-name", ColumnRole::Company},
    {"organization", ColumnRole::Company},
    {"会社名", ColumnRole::Company},
    {"会社", ColumnRole::Company},
    {"勤務先", ColumnRole::Company},
    {"yominame", ColumnRole::Reading},
    {"phoneticname", ColumnRole::Reading},
    {"フリガナ", ColumnRole::Reading},
    {"ふりがな", ColumnRole::Reading},
    {"読み", ColumnRole::Reading},
    {"よみ", ColumnRole::Reading},
    {"よみがな", ColumnRole::Reading},
    {"ヨミガナ", ColumnRole::Reading},
    {"familynameyomi", ColumnRole::FamilyReading},
    {"surnameyomi", ColumnRole::FamilyReading},
    {"phoneticlastname", ColumnRole::FamilyReading},
    {"姓(フリガナ)", ColumnRole::FamilyReading},
    {"姓(ふりがな)", ColumnRole::FamilyReading},
    {"フリガナ(姓)", ColumnRole::FamilyReading},
    {"ふりがな(姓)", ColumnRole::FamilyReading},
    {"読み(姓)", ColumnRole::FamilyReading},
    {"givennameyomi", ColumnRole::GivenReading},
    {"givenyomi", ColumnRole::GivenReading},
    {"phoneticfirstname", ColumnRole::GivenReading},
    {"名(フリガナ)", ColumnRole::GivenReading},
    {"名(ふりがな)", ColumnRole::GivenReading},
    {"フリガナ(名)", ColumnRole::GivenReading},
    {"ふりがな(名)", ColumnRole::GivenReading},
    {"読み(名)", ColumnRole::GivenReading},
    {"businessphone", ColumnRole::Phone, PhoneKind::Work},
    {"businessphone2", ColumnRole::Phone, PhoneKind::Work},
    {"companymainphone", ColumnRole::Phone, PhoneKind::Work},
    {"workphone", ColumnRole::Phone, PhoneKind::Work},
    {"会社電話", ColumnRole::Phone, PhoneKind::Work},
    {"勤務先電話", ColumnRole::Phone, PhoneKind::Work},
    {"電話番号(会社)", ColumnRole::Phone, PhoneKind::Work},
    {"homephone", ColumnRole::Phone, PhoneKind::Home},
    {"homephone2", ColumnRole::Phone, PhoneKind::Home},
    {"自宅電話", ColumnRole::Phone, PhoneKind::Home},
    {"電話番号(自宅)", ColumnRole::Phone, PhoneKind::Home},
    {"mobilephone", ColumnRole::Phone, PhoneKind::Mobile},
    {"cellphone", ColumnRole::Phone, PhoneKind::Mobile},
    {"mobilenumber", ColumnRole::Phone, PhoneKind::Mobile},
    {"携帯電話", ColumnRole::Phone, PhoneKind::Mobile},
    {"携帯", ColumnRole::Phone, PhoneKind::Mobile},
    {"携帯電話番号", ColumnRole::Phone, PhoneKind::Mobile},
    {"businessfax", ColumnRole::Phone, PhoneKind::Fax},
    {"homefax", ColumnRole::Phone, PhoneKind::Fax},
    {"otherfax", ColumnRole::Phone, PhoneKind::Fax},
    {"fax", ColumnRole::Phone, PhoneKind::Fax},
    {"faxnumber", ColumnRole::Phone, PhoneKind::Fax},
    {"phone", ColumnRole::Phone},
    {"telephone", ColumnRole::Phone},
    {"primaryphone", ColumnRole::Phone},
    {"otherphone", ColumnRole::Phone},
    {"電話番号", ColumnRole::Phone},
    {"電話", ColumnRole::Phone},
    {"tel", ColumnRole::Phone},
};

// The title as the table holds it: ASCII letters in lower case, blanks (also the ideographic
// space) left out, full-width brackets as ASCII brackets.
std::string TitleKey(std::string_view title) {
    std::string key;
    const std::string lower = AsciiLower(Trimmed(title));
    std::string_view rest = lower;
    while (!rest.empty()) {
        // The three characters looked for are three bytes each in UTF-8, and their lead bytes do
        // not occur inside another character, so going on byte by byte cannot match across two.
        // "Phone 1 - Value" becomes phone1-value. An ideographic space at either end, which
        // Trimmed leaves, goes here.
        if (rest.starts_with("\u3000")) {
            rest.remove_prefix(3);
        } else if (rest.starts_with("\uFF08")) {
            key.push_back('(');
            rest.remove_prefix(3);
        } else if (rest.starts_with("\uFF09")) {
            key.push_back(')');
            rest.remove_prefix(3);
        } else {
            if (rest[0] != ' ') key.push_back(rest[0]);
            rest.remove_prefix(1);
        }
    }
    return key;
}

// "phone3-value" -> "3" with suffix "-value"; empty when the key is not of that form.
std::string PhoneSlot(std::string_view key, std::string_view suffix) {
    if (!key.starts_with("phone") || !key.ends_with(suffix)) return {};
    // Both suffixes in use start with '-', which "phone" lacks, so the two cannot overlap and the
    // length cannot wrap: phone12-value gives 13 - 5 - 6 = 2 characters, "12". phone-value leaves
    // none and is turned down.
    const std::string_view slot = key.substr(5, key.size() - 5 - suffix.size());
    if (slot.empty() || slot.find_first_not_of("0123456789") != std::string_view::npos) return {};
    return std::string(slot);
}

struct Column {
    ColumnRole role;
    PhoneKind kind = PhoneKind::Other;
    // An index into the row; it stays empty when no type column has the same N, and the kind is
    // then Other.
    std::optional<std::size_t> typeColumn =
        std::nullopt;  // for PhoneValue: the "Phone N - Type" column
};

std::optional<Column> ColumnOf(const std::string& key) {
    for (const ColumnTitle& title : kTitles) {
        if (key == title.title) return Column{title.role, title.kind, std::nullopt};
    }
    // Numbered phone columns have no fixed title, so they are told by their form after the table
    // has failed.
    if (!PhoneSlot(key, "-value").empty()) return Column{ColumnRole::PhoneValue};
    if (!PhoneSlot(key, "-type").empty()) return Column{ColumnRole::PhoneType};
    return std::nullopt;
}

// The kind a "Phone N - Type" field names ("Mobile", "* Work", "Work Fax", ...).
PhoneKind KindNamed(std::string_view type) {
    const std::string lower = AsciiLower(type);
    // The first hit decides, and fax comes first because "Work Fax" also holds a later word. An
    // empty or unknown type is Other.
    if (lower.find("fax") != std::string::npos) return PhoneKind::Fax;
    if (lower.find("mobile") != std::string::npos || lower.find("cell") != std::string::npos) {
        return PhoneKind::Mobile;
    }
    if (lower.find("work") != std::string::npos) return PhoneKind::Work;
    if (lower.find("home") != std::string::npos) return PhoneKind::Home;
    return PhoneKind::Other;
}

// A field may hold several numbers, separated by " ::: " as web address books write them.
void AddNumbers(std::string_view field, PhoneKind kind, Contact& contact) {
    std::size_t start = 0;
    // "A ::: B" has 7 characters: end is 2, then start 5 and end 7, then start 10 ends the loop.
    // After a trailing separator start equals the size, where substr is still valid and gives an
    // empty piece, which is dropped.
    while (start <= field.size()) {
        std::size_t end = field.find(":::", start);
        if (end == std::string_view::npos) end = field.size();
        std::string number = Trimmed(field.substr(start, end - start));
        if (!number.empty()) contact.Phones.push_back({std::move(number), kind});
        start = end + 3;
    }
}

std::vector<std::optional<Column>> ColumnsOf(const CsvRow& titles) {
    std::vector<std::optional<Column>> columns;
    std::map<std::string, std::size_t> typeColumns;  // "Phone N - Type" by N
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const std::string key = TitleKey(titles[i]);
        // One element for each title, empty for an unknown one, so that an index here is also the
        // field's index in a row.
        columns.push_back(ColumnOf(key));
        if (std::string slot = PhoneSlot(key, "-type"); !slot.empty()) {
            typeColumns.emplace(std::move(slot), i);
        }
    }
    // A second pass, since a type column may stand to the right of its value column. phone2-value
    // looks up "2" and gets the index of phone2-type, the first one if the title occurs twice.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (!columns[i] || columns[i]->role != ColumnRole::PhoneValue) continue;
        const auto type = typeColumns.find(PhoneSlot(TitleKey(titles[i]), "-value"));
        if (type != typeColumns.end()) columns[i]->typeColumn = type->second;
    }
    return columns;
}

Contact ContactOf(CsvRow& row, const std::vector<std::optional<Column>>& columns) {
    Contact contact;
    // A row may be shorter or longer than the titles: missing fields leave the contact's members
    // unset, and surplus ones reach SourceFields only.
    for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
        if (!columns[i]) continue;
        std::string field = Trimmed(row[i]);
        // A leading apostrophe is dropped only before a character that IsFormulaStart accepts, the
        // form that keeps a spreadsheet from evaluating the field; any other belongs to the text
        // and stays.
        if (field.size() >= 2 && field[0] == '\'' && IsFormulaStart(field[1])) field.erase(0, 1);
        switch (columns[i]->role) {
            case ColumnRole::DisplayName:
                // Of two columns with the same text role the later one in the row stands, while
                // the phone roles below add up.
                contact.DisplayName = field;
                break;
            case ColumnRole::FamilyName:
                contact.FamilyName = field;
                break;
            case ColumnRole::GivenName:
                contact.GivenName = field;
                break;
            case ColumnRole::Company:
                contact.Company = field;
                break;
            case ColumnRole::Reading:
                contact.Reading = field;
                break;
            case ColumnRole::FamilyReading:
                contact.FamilyReading = field;
                break;
            case ColumnRole::GivenReading:
                contact.GivenReading = field;
                break;
            case ColumnRole::Phone:
                AddNumbers(field, columns[i]->kind, contact);
                break;
            case ColumnRole::PhoneValue: {
                const std::optional<std::size_t> type = columns[i]->typeColumn;
                // The type field is taken from the row untrimmed; KindNamed searches inside it, so
                // blanks around it do not matter. A row too short to reach the type column gives
                // Other.
                const PhoneKind kind =
                    type && *type < row.size() ? KindNamed(row[*type]) : PhoneKind::Other;
                AddNumbers(field, kind, contact);
                break;
            }
            case ColumnRole::PhoneType:
                break;
        }
    }
    // Moved last, because the loop still reads the row, type fields included. SourceFields thus
    // keeps the fields untrimmed and with their apostrophes.
    contact.SourceFields = std::move(row);
    return contact;
}

}  // namespace

bool HasAddressBookColumns(const std::vector<std::string>& titles) {
    for (const std::optional<Column>& column : ColumnsOf(titles)) {
        if (!column) continue;
        // A reading or a type column is not enough: "Yomi Name" with "Phone 1 - Type" gives false,
        // "Phone 1 - Value" alone gives true.
        switch (column->role) {
            case ColumnRole::DisplayName:
            case ColumnRole::FamilyName:
            case ColumnRole::GivenName:
            case ColumnRole::Company:
            case ColumnRole::Phone:
            case ColumnRole::PhoneValue:
                return true;
            default:
                break;
        }
    }
    return false;
}

AddressBook ReadCsvAddressBook(std::string_view utf8) {
    AddressBook book;
    ReadCsvAddressBookEach(utf8, book.Columns, KeepIn(book));
    return book;
}

void ReadCsvAddressBookEach(std::string_view utf8, std::vector<std::string>& columns,
                            const ContactSink& take) {
    bool first = true;
    std::vector<std::optional<Column>> roles;
    ReadCsvRowsEach(utf8, [&](CsvRow& row, int line) {
        if (first) {
            first = false;
            // The roles are worked out before the move empties the row. The titles go to columns
            // and not to the sink, so a text of one row yields no contact.
            roles = ColumnsOf(row);
            columns = std::move(row);
            return;
        }
        Contact contact = ContactOf(row, roles);
        take(contact, line);
    });
}
