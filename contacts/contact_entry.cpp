#include "contacts/contact_entry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "contacts/contact_text.h"
#include "phonebook/dial_code.h"
#include "phonebook/fixed_field.h"
#include "platform/kana_reading.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::size_t kNameBytes = 20;
constexpr std::size_t kReadingBytes = 20;

// The bytes of whole characters that fit in `width`, walking the CP932 text from its start.
std::size_t WholeCharacterBytes(std::string_view cp932, std::size_t width) {
    std::size_t at = 0;
    while (at < cp932.size()) {
        const std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(cp932[at])) ? 2 : 1;
        if (at + step > width) break;
        at += step;
    }
    return at;
}

std::string JoinedWithBlank(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + " " + second;
}

std::string EntryName(const Contact& contact, std::vector<std::string>& notes) {
    const std::string utf8 = ContactName(contact);
    std::string name;
    if (std::optional<std::string> cp932 = Utf8ToCp932(utf8)) {
        name = std::move(*cp932);
    } else {
        name = Utf8ToCp932Lossy(utf8);
        notes.push_back("characters of the name that Shift_JIS cannot hold became '?'");
    }
    if (name.size() > kNameBytes) {
        name.resize(WholeCharacterBytes(name, kNameBytes));
        notes.push_back("name cut to " + std::to_string(name.size()) + " bytes");
    }
    return name;
}

std::string EntryReading(const Contact& contact, std::vector<std::string>& notes) {
    std::string utf8 = JoinedWithBlank(contact.FamilyReading, contact.GivenReading);
    if (utf8.empty()) utf8 = contact.Reading;
    if (utf8.empty()) return {};
    std::optional<std::string> reading = HalfWidthKanaReading(utf8);
    if (!reading) {
        notes.push_back("reading \"" + utf8 + "\" left out: only kana and ASCII can be stored");
        return {};
    }
    if (reading->size() > kReadingBytes) {
        reading->resize(kReadingBytes);
        notes.push_back("reading cut to 20 characters");
    }
    return *reading;
}

bool Chosen(PhoneChoice choice, PhoneKind kind) {
    switch (choice) {
        case PhoneChoice::First:
        case PhoneChoice::All:
            return true;
        case PhoneChoice::Work:
            return kind == PhoneKind::Work;
        case PhoneChoice::Mobile:
            return kind == PhoneKind::Mobile;
    }
    return false;
}

std::string_view NoNumberReason(PhoneChoice choice) {
    switch (choice) {
        case PhoneChoice::Work:
            return "no work phone number";
        case PhoneChoice::Mobile:
            return "no mobile phone number";
        default:
            return "no phone number";
    }
}

bool IsLeftOut(char c) { return c == ' ' || c == '\t' || c == '(' || c == ')' || c == '.'; }

}  // namespace

std::optional<PhoneChoice> PhoneChoiceNamed(std::string_view name) {
    if (name == "first") return PhoneChoice::First;
    if (name == "all") return PhoneChoice::All;
    if (name == "work") return PhoneChoice::Work;
    if (name == "mobile") return PhoneChoice::Mobile;
    return std::nullopt;
}

std::string ContactName(const Contact& contact) {
    if (!contact.DisplayName.empty()) return contact.DisplayName;
    const std::string name = JoinedWithBlank(contact.FamilyName, contact.GivenName);
    return name.empty() ? contact.Company : name;
}

std::optional<std::string> DialNumber(std::string_view number, std::string& reason) {
    std::string text = Trimmed(number);
    // Full-width digits and signs, as Japanese address books may hold them, become ASCII.
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
        if (std::optional<std::string> folded = HalfWidthKanaReading(text)) text = *folded;
    }
    if (text.starts_with("+81")) {
        std::string_view rest = std::string_view(text).substr(3);
        auto skipSeparators = [&rest] {
            while (!rest.empty() &&
                   (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '-' || rest[0] == '.')) {
                rest.remove_prefix(1);
            }
        };
        skipSeparators();
        if (rest.starts_with("(0)")) {
            rest.remove_prefix(3);
            skipSeparators();
        }
        // Built apart and then moved in: rest views text.
        std::string national(rest.starts_with("0") ? "" : "0");
        national.append(rest);
        text = std::move(national);
    }
    std::string dial;
    for (char c : text) {
        if (IsLeftOut(c)) continue;
        if (DialCodeOf(c) < 0) {
            reason = "phone number " + std::string(number) + ": '" +
                     ((c & 0x80) != 0 ? std::string("non-ASCII") : std::string(1, c)) +
                     "' cannot be dialled";
            return std::nullopt;
        }
        dial.push_back(c);
    }
    if (dial.empty()) {
        reason = "phone number " + std::string(number) + " has no digits";
        return std::nullopt;
    }
    if (dial.size() > static_cast<std::size_t>(kPhoneNumberLength)) {
        reason = "phone number " + std::string(number) + " is longer than 24 characters";
        return std::nullopt;
    }
    return dial;
}

ContactEntries MapContact(const Contact& contact, const ContactEntryOptions& options) {
    ContactEntries mapped;
    std::vector<std::string> numbers;
    for (const ContactPhone& phone : contact.Phones) {
        if (!Chosen(options.Phones, phone.Kind)) continue;
        std::string reason;
        std::optional<std::string> dial = DialNumber(phone.Number, reason);
        if (!dial) {
            mapped.Refusal = reason;
            return mapped;
        }
        numbers.push_back(std::move(*dial));
        if (options.Phones == PhoneChoice::First) break;
    }
    if (numbers.empty()) {
        mapped.Refusal = NoNumberReason(options.Phones);
        return mapped;
    }
    const std::string name = EntryName(contact, mapped.Notes);
    const std::string reading = EntryReading(contact, mapped.Notes);
    for (const std::string& number : numbers) {
        ExchangeRecord record = ExchangeRecord::Empty();
        SetTerminatedFieldText(record.PhoneNumber, number);
        SetTerminatedFieldText(record.Reading, reading);
        SetTerminatedFieldText(record.Name, name);
        SetTerminatedFieldText(record.Usage, options.Usage);
        SetTerminatedFieldText(record.SpeedDialGroup, options.Group);
        record.TrunkGroup = static_cast<unsigned char>(options.TrunkGroup);
        mapped.Entries.push_back(record);
    }
    return mapped;
}
