#include "contacts/contact_entry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "contacts/contact_text.h"
#include "phonebook/dial_code.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "platform/kana_reading.h"
#include "platform/nearest_cp932.h"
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

// The characters the field rules turn into blanks (, " \\ < > and control bytes) made blanks
// here already, so that the report can say so; `what` names the field in the note.
void BlankFieldCharacters(std::string& cp932, std::string_view what,
                          std::vector<std::string>& notes) {
    std::string blanked;
    bool control = false;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const char c = cp932[i];
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < cp932.size() &&
            static_cast<unsigned char>(cp932[i + 1]) >= 0x20) {
            ++i;
            continue;
        }
        if (!IsBlankedCharacter(c)) continue;
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            control = true;
        } else if (blanked.find(c) == std::string::npos) {
            blanked.push_back(c);
        }
        cp932[i] = ' ';
    }
    if (control)
        notes.push_back("control characters of the " + std::string(what) + " became blanks");
    if (!blanked.empty()) {
        std::string listed;
        for (char c : blanked) {
            if (!listed.empty()) listed += ' ';
            listed += c;
        }
        notes.push_back(listed + " of the " + std::string(what) + " became blanks");
    }
}

std::string EntryName(const Contact& contact, std::vector<std::string>& notes) {
    const std::string utf8 = ContactName(contact);
    std::vector<CharacterReplacement> replaced;
    std::string name = Utf8ToNearestCp932(utf8, replaced);
    if (!replaced.empty()) {
        std::string listed;
        for (const CharacterReplacement& r : replaced) {
            if (!listed.empty()) listed += ", ";
            listed += r.Character + " as " + r.Nearest;
        }
        notes.push_back("characters of the name that Shift_JIS cannot hold: " + listed);
    }
    BlankFieldCharacters(name, "name", notes);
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
    // Latin letters are a sort key or a spelling (SORT-STRING:android, a phonetic name in
    // letters), not a reading the phone book can sort by kana.
    if (std::any_of(reading->begin(), reading->end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
        notes.push_back("reading \"" + utf8 + "\" left out: it is in Latin letters, not kana");
        return {};
    }
    BlankFieldCharacters(*reading, "reading", notes);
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

// The whole UTF-8 character that begins at `at` (a byte that begins none is taken alone), so that
// a reason names the character itself: '内', not its first byte.
std::string CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return std::string(text.substr(at, length));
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 'p' of a vCard or tel: number is a pause, the field's 'P'; its 'w' (wait for a key)
        // has no equivalent.
        const char c = text[i] == 'p' ? 'P' : text[i];
        if (IsLeftOut(c)) continue;
        if (DialCodeOf(c) < 0) {
            reason = "phone number " + std::string(number) + ": '" + CharacterAt(text, i) + "'" +
                     (c == 'w' || c == 'W' ? " (wait)" : "") + " cannot be dialled";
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
    if (!contact.Problem.empty()) {
        mapped.Refusal = contact.Problem;
        return mapped;
    }
    std::vector<std::string> numbers;
    // The first number is the first one to call: a fax only when the contact has nothing else
    // (a mail program's CSV lists Business Fax before Business Phone).
    const bool voiceFirst =
        options.Phones == PhoneChoice::First &&
        std::any_of(contact.Phones.begin(), contact.Phones.end(),
                    [](const ContactPhone& phone) { return phone.Kind != PhoneKind::Fax; });
    for (const ContactPhone& phone : contact.Phones) {
        if (!Chosen(options.Phones, phone.Kind)) continue;
        if (voiceFirst && phone.Kind == PhoneKind::Fax) continue;
        std::string reason;
        std::optional<std::string> dial = DialNumber(phone.Number, reason);
        if (!dial) {
            mapped.Refusal = reason;
            mapped.RefusedPhone = phone.Number;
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
