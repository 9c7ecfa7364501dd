/*
 * Maps one contact to phone book records: the chosen numbers are checked and normalised first,
 * then the name and reading are fitted to their fields, and one record is built for each number.
 * MapContact drives this. DialNumber rejects a number by filling a ContactRefusal, while the name
 * and reading steps do not refuse but add notes about what they changed. A refusal leaves no
 * entries at all, even if earlier numbers were accepted. The name is converted to CP932 before it
 * is blanked and cut, because the field limit counts bytes of that encoding.
 */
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
        // A two-byte character that would cross the limit is left out whole: after 19 one-byte
        // characters a two-byte one would end at 21, so with a width of 20 the result is 19.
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
// here already, so that the report can say so; `reading` tells which field the notes are of.
void BlankFieldCharacters(std::string& cp932, bool reading, std::vector<ContactNote>& notes) {
    std::string blanked;
    bool control = false;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
        const char c = cp932[i];
        // The second byte of a two-byte character may equal an ASCII sign, as in 表 (0x95 0x5C, the
        // backslash), so the pair is stepped over; blanking it would break the character. A
        // control byte after a lead byte does not count as part of a pair and is still examined.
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
    const std::string what = reading ? "reading" : "name";
    if (control) {
        notes.push_back(
            {reading ? ContactNoteKind::ReadingControlBlanked : ContactNoteKind::NameControlBlanked,
             {},
             "control characters of the " + what + " became blanks"});
    }
    if (!blanked.empty()) {
        std::string listed;
        for (char c : blanked) {
            if (!listed.empty()) listed += ' ';
            listed += c;
        }
        std::string text = listed;
        text += " of the " + what + " became blanks";
        notes.push_back(
            {reading ? ContactNoteKind::ReadingSignsBlanked : ContactNoteKind::NameSignsBlanked,
             listed, text});
    }
}

std::string EntryName(const Contact& contact, std::vector<ContactNote>& notes) {
    const std::string utf8 = ContactName(contact);
    std::vector<CharacterReplacement> replaced;
    std::string name = Utf8ToNearestCp932(utf8, replaced);
    if (!replaced.empty()) {
        std::string listed;
        std::string pairs;
        for (const CharacterReplacement& r : replaced) {
            if (!listed.empty()) listed += ", ";
            if (!pairs.empty()) pairs += ", ";
            listed += r.Character + " as " + r.Nearest;
            pairs += r.Character + "→" + r.Nearest;
        }
        notes.push_back({ContactNoteKind::NameCharactersReplaced, pairs,
                         "characters of the name that Shift_JIS cannot hold: " + listed});
    }
    BlankFieldCharacters(name, false, notes);
    // Measured after the replacements, which can change the length (ß becomes ss). The note gives
    // the bytes really kept, which may be 19 when a two-byte character straddles the limit.
    if (name.size() > kNameBytes) {
        name.resize(WholeCharacterBytes(name, kNameBytes));
        const std::string bytes = std::to_string(name.size());
        notes.push_back({ContactNoteKind::NameCut, bytes, "name cut to " + bytes + " bytes"});
    }
    return name;
}

std::string EntryReading(const Contact& contact, std::vector<ContactNote>& notes) {
    // The split parts win over the whole reading, which is used only when both are empty. A
    // contact without a reading is normal and adds no note.
    std::string utf8 = JoinedWithBlank(contact.FamilyReading, contact.GivenReading);
    if (utf8.empty()) utf8 = contact.Reading;
    if (utf8.empty()) return {};
    std::optional<std::string> reading = HalfWidthKanaReading(utf8);
    if (!reading) {
        notes.push_back({ContactNoteKind::ReadingLeftOut, utf8,
                         "reading \"" + utf8 + "\" left out: only kana and ASCII can be stored"});
        return {};
    }
    // Latin letters are a sort key or a spelling (SORT-STRING:android, a phonetic name in
    // letters), not a reading the phone book can sort by kana.
    if (std::any_of(reading->begin(), reading->end(),
                    [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); })) {
        // A single letter anywhere drops the whole reading, but the contact still gets its
        // entries, with the reading empty.
        notes.push_back({ContactNoteKind::ReadingInLatin, utf8,
                         "reading \"" + utf8 + "\" left out: it is in Latin letters, not kana"});
        return {};
    }
    BlankFieldCharacters(*reading, true, notes);
    // Unlike the name, this is cut without a walk over character boundaries: the converted reading
    // is taken as one byte per character, so the bytes kept and the characters reported are the
    // same number.
    if (reading->size() > kReadingBytes) {
        reading->resize(kReadingBytes);
        notes.push_back({ContactNoteKind::ReadingCut, std::to_string(kReadingBytes),
                         "reading cut to 20 characters"});
    }
    return *reading;
}

// For First this accepts every kind; MapContact narrows it down by passing over faxes and stopping
// after one number.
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

RefusalKind NoNumberReason(PhoneChoice choice) {
    switch (choice) {
        case PhoneChoice::Work:
            return RefusalKind::NoWorkPhone;
        case PhoneChoice::Mobile:
            return RefusalKind::NoMobilePhone;
        default:
            return RefusalKind::NoPhone;
    }
}

// The bytes of the UTF-8 character that starts with this byte (1 for a stray byte).
std::size_t Utf8CharacterBytes(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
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

// A text uses just the fields its kind fills, such as Usage for UsageListFull. A new kind needs
// its own case here, or it gets the empty text, which stands for a contact that was accepted.
std::string RefusalText(const ContactRefusal& refusal) {
    const std::string number = "phone number " + refusal.Number;
    switch (refusal.Kind) {
        case RefusalKind::None:
            return {};
        case RefusalKind::NoPhone:
            return "no phone number";
        case RefusalKind::NoWorkPhone:
            return "no work phone number";
        case RefusalKind::NoMobilePhone:
            return "no mobile phone number";
        case RefusalKind::CannotDial:
            return number + ": '" + refusal.Character + "' cannot be dialled";
        case RefusalKind::CannotWait:
            return number + ": '" + refusal.Character + "' (wait) cannot be dialled";
        case RefusalKind::NoDigits:
            return number + " has no digits";
        case RefusalKind::TooLong:
            return number + " is longer than 24 characters";
        case RefusalKind::UsageListFull:
            return "the list of usage " + std::to_string(refusal.Usage) +
                   " already holds 30 numbers";
        case RefusalKind::NotRead:
            return refusal.Problem;
    }
    return {};
}

std::string ContactName(const Contact& contact) {
    if (!contact.DisplayName.empty()) return contact.DisplayName;
    const std::string name = JoinedWithBlank(contact.FamilyName, contact.GivenName);
    return name.empty() ? contact.Company : name;
}

// Leaves reason untouched on success. On failure its Number is the text as passed in, before
// trimming and folding, so that the report shows what the book holds.
std::optional<std::string> DialNumber(std::string_view number, ContactRefusal& reason) {
    std::string text = Trimmed(number);
    // Full-width digits and signs, as Japanese address books may hold them, become ASCII.
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
        // Done before the +81 test, so that a prefix in full-width characters is recognised too.
        // Text that cannot be folded goes on unchanged to the checks below.
        if (std::optional<std::string> folded = HalfWidthKanaReading(text)) text = *folded;
    }
    // Worked through: "+81 (0)3-1234-5678" loses the prefix and the blank, then the "(0)", and
    // with a "0" put in front becomes "03-1234-5678". When the rest already begins with 0, as in
    // "+81 03-1234-5678", no second one is added.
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
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A 'p' of a vCard or tel: number is a pause, the field's 'P'; its 'w' (wait for a key)
        // has no equivalent.
        const char c = text[at] == 'p' ? 'P' : text[at];
        if (IsLeftOut(c)) continue;
        if (DialCodeOf(c) < 0) {
            // The whole character is named, so that the person sees which one to mend.
            const std::size_t bytes = Utf8CharacterBytes(static_cast<unsigned char>(c));
            const RefusalKind kind =
                c == 'w' || c == 'W' ? RefusalKind::CannotWait : RefusalKind::CannotDial;
            reason = {kind, std::string(number), text.substr(at, bytes), 0, {}};
            return std::nullopt;
        }
        dial.push_back(c);
    }
    if (dial.empty()) {
        reason = {RefusalKind::NoDigits, std::string(number), {}, 0, {}};
        return std::nullopt;
    }
    // Counted after the left-out signs are gone: "(03) 1234 5678" counts as 10 characters,
    // "03-1234-5678" as 12.
    if (dial.size() > static_cast<std::size_t>(kPhoneNumberLength)) {
        reason = {RefusalKind::TooLong, std::string(number), {}, 0, {}};
        return std::nullopt;
    }
    return dial;
}

ContactEntries MapContact(const Contact& contact, const ContactEntryOptions& options) {
    ContactEntries mapped;
    // A record the reader could not finish may lack numbers or part of its name, so it is refused
    // before its other fields are looked at.
    if (!contact.Problem.empty()) {
        mapped.Why = {RefusalKind::NotRead, {}, {}, 0, contact.Problem};
        mapped.Refusal = RefusalText(mapped.Why);
        return mapped;
    }
    std::vector<std::string> numbers;
    // The first number is the first one to call: a fax only when the contact has nothing else
    // (a mail program's CSV lists Business Fax before Business Phone).
    const bool voiceFirst =
        options.Phones == PhoneChoice::First &&
        std::any_of(contact.Phones.begin(), contact.Phones.end(),
                    [](const ContactPhone& phone) { return phone.Kind != PhoneKind::Fax; });
    // With the phones Fax 03-1 and Work 03-2 and the choice First, voiceFirst is true, the fax is
    // passed over and 03-2 is taken. If the fax were the only number, voiceFirst would be false
    // and the fax would be taken.
    for (const ContactPhone& phone : contact.Phones) {
        if (!Chosen(options.Phones, phone.Kind)) continue;
        if (voiceFirst && phone.Kind == PhoneKind::Fax) continue;
        std::optional<std::string> dial = DialNumber(phone.Number, mapped.Why);
        // One number that cannot be dialled refuses the whole contact, under All as well; First
        // does not move on to the next number either.
        if (!dial) {
            mapped.Refusal = RefusalText(mapped.Why);
            return mapped;
        }
        numbers.push_back(std::move(*dial));
        if (options.Phones == PhoneChoice::First) break;
    }
    // The contact has no phones, or none of the chosen kind. Why.Number stays empty, as no single
    // number is to blame.
    if (numbers.empty()) {
        mapped.Why.Kind = NoNumberReason(options.Phones);
        mapped.Refusal = RefusalText(mapped.Why);
        return mapped;
    }
    // Done once, after the numbers are accepted, so a refused contact carries no notes and a
    // contact with three numbers does not repeat them three times.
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
