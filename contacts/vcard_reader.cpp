#include "contacts/vcard_reader.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contacts/address_book_text.h"
#include "contacts/contact_text.h"
#include "platform/hex_digit.h"

namespace {

// Calls `take` with each physical line of the text (without its CR LF, LF or CR) and its
// number from 1.
template <typename Take>
void EachPhysicalLine(std::string_view text, Take take) {
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        ++number;
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            take(text.substr(start), number);
            break;
        }
        take(text.substr(start, end - start), number);
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
}

struct LogicalLine {
    std::string Text;
    int Number;  // the physical line it begins on
};

bool IsEndLine(std::string_view line) { return AsciiUpper(Trimmed(line)) == "END:VCARD"; }

// Calls `take` with each logical line, in order, as soon as it is whole: a line beginning with a
// blank or a tab continues the one before (the blank dropped), and a quoted-printable value
// ending in "=" continues on the next line (soft break), unless that line ends the card: a
// writer that broke its last value there lost nothing after it.
void EachLogicalLine(std::string_view text, const std::function<void(const LogicalLine&)>& take) {
    LogicalLine current{{}, 0};  // Number 0: no line yet
    // Of the current logical line: whether its colon was met, how far it was looked for, and
    // whether the part before it names the quoted-printable encoding. Each byte is looked at
    // once, however many pieces the line is folded into.
    bool headSeen = false;
    std::size_t scanned = 0;
    bool quotedPrintable = false;
    bool softBreak = false;
    EachPhysicalLine(text, [&](std::string_view line, int number) {
        if (softBreak) current.Text.pop_back();  // the "=" of the soft break
        if (softBreak && !IsEndLine(line)) {
            current.Text.append(line);
        } else if (!softBreak && current.Number > 0 && !line.empty() &&
                   (line[0] == ' ' || line[0] == '\t')) {
            current.Text.append(line.substr(1));
        } else {
            if (current.Number > 0) take(current);
            current.Text.assign(line);
            current.Number = number;
            headSeen = false;
            scanned = 0;
            quotedPrintable = false;
        }
        if (!headSeen) {
            const std::size_t colon = current.Text.find(':', scanned);
            scanned = colon == std::string::npos ? current.Text.size() : colon;
            if (colon != std::string::npos) {
                headSeen = true;
                quotedPrintable = AsciiUpper(std::string_view(current.Text).substr(0, colon))
                                      .find("QUOTED-PRINTABLE") != std::string::npos;
            }
        }
        softBreak = quotedPrintable && !current.Text.empty() && current.Text.back() == '=';
    });
    if (current.Number > 0) take(current);
}

struct Property {
    std::string Name;                // upper case, group prefix removed
    std::vector<std::string> Types;  // upper case: TYPE values and 2.1's bare parameters
    std::string Encoding;            // upper case
    std::string Charset;
    std::string SortAs;
    std::string XIrmc;   // "X-IRMC-N" when SOUND carries the name's reading
    int Preference = 0;  // 4.0's PREF=1 (most preferred) to 100; 0 when not given
    std::string Value;   // raw, still escaped or encoded
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string_view Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

void AddParameter(std::string_view parameter, Property& property) {
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) {
        const std::string bare = AsciiUpper(parameter);
        if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT") {
            property.Encoding = bare;
        } else if (bare == "X-IRMC-N") {
            property.XIrmc = bare;
        } else {
            property.Types.push_back(bare);
        }
        return;
    }
    const std::string key = AsciiUpper(parameter.substr(0, equals));
    const std::string_view value = parameter.substr(equals + 1);
    if (key == "TYPE") {
        for (std::string_view type : SplitOutsideQuotes(Unquoted(value), ',')) {
            property.Types.push_back(AsciiUpper(Unquoted(type)));
        }
    } else if (key == "ENCODING") {
        property.Encoding = AsciiUpper(value);
    } else if (key == "CHARSET") {
        property.Charset = std::string(Unquoted(value));
    } else if (key == "PREF") {
        int preference = 0;
        for (char c : value) {
            if (c < '0' || c > '9' || preference > 100) break;
            preference = preference * 10 + (c - '0');
        }
        property.Preference = preference;
    } else if (key == "SORT-AS") {
        property.SortAs = std::string(Unquoted(value));
    }
}

// "group.NAME;param;param:value"; false for a line without a colon.
bool ParseProperty(std::string_view line, Property& property) {
    bool quoted = false;
    std::size_t colon = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) return false;
    const std::vector<std::string_view> head = SplitOutsideQuotes(line.substr(0, colon), ';');
    std::string_view name = head[0];
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        name = name.substr(dot + 1);
    }
    property.Name = AsciiUpper(name);
    for (std::size_t i = 1; i < head.size(); ++i) AddParameter(head[i], property);
    property.Value = std::string(line.substr(colon + 1));
    return true;
}

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// The value as UTF-8. A quoted-printable value's bytes are read in its CHARSET (UTF-8, Shift_JIS,
// EUC-JP, ISO-2022-JP ...), else by the rule of the file's own text (address_book_text.h: UTF-8
// or CP932), else in the file's charset. A value in ISO-2022-JP is 7-bit text with escape
// sequences whether encoded or not, and is read in it either way; any other value stands as the
// file's text gave it. nullopt when the bytes are not valid text in the charset they are read
// in, or their CHARSET is one no converter here reads.
std::optional<std::string> PropertyText(const Property& property, TextCharset fileCharset) {
    const std::optional<TextCharset> charset = CharsetByName(property.Charset);
    if (property.Encoding != "QUOTED-PRINTABLE") {
        if (charset == TextCharset::Iso2022Jp) return CharsetToUtf8(property.Value, *charset);
        return property.Value;
    }
    const std::string bytes = DecodeQuotedPrintable(property.Value);
    if (charset) return CharsetToUtf8(bytes, *charset);
    if (!property.Charset.empty()) return std::nullopt;
    AddressBookText text = DecodeAddressBookText(bytes);
    if (text.Error.empty()) return std::move(text.Utf8);
    return CharsetToUtf8(bytes, fileCharset);
}

// The value's components (split at ";" not escaped by a backslash), each unescaped:
// "\n" and "\N" a line break, "\," "\;" "\\" the character.
std::vector<std::string> Components(std::string_view value) {
    std::vector<std::string> components(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            components.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else if (c == ';') {
            components.emplace_back();
        } else {
            components.back().push_back(c);
        }
    }
    return components;
}

bool HasType(const Property& property, std::string_view type) {
    for (const std::string& t : property.Types) {
        if (t == type) return true;
    }
    return false;
}

PhoneKind KindOfTel(const Property& property) {
    if (HasType(property, "FAX")) return PhoneKind::Fax;
    if (HasType(property, "CELL") || HasType(property, "MOBILE")) return PhoneKind::Mobile;
    if (HasType(property, "WORK")) return PhoneKind::Work;
    if (HasType(property, "HOME")) return PhoneKind::Home;
    return PhoneKind::Other;
}

std::string Component(const std::vector<std::string>& components, std::size_t index) {
    return index < components.size() ? Trimmed(components[index]) : std::string();
}

// The readings a card gives, by the place they come from; the first place that has one wins.
struct CardReadings {
    std::string phoneticFamily, phoneticGiven;
    std::string irmcFamily, irmcGiven;
    std::string sortString;
    std::string sortAsFamily, sortAsGiven;
    // How much the card prefers each of its TELs, in their order: 1 for 2.1's and 3.0's PREF,
    // 4.0's PREF value, 101 when not preferred.
    std::vector<int> phoneRanks;
};

// The card's numbers with the preferred first (the most preferred first), the others in the
// card's order after them, so that the first number is the one the card marks preferred.
void PreferredFirst(const std::vector<int>& ranks, Contact& contact) {
    if (ranks.size() != contact.Phones.size()) return;
    std::vector<std::size_t> order(ranks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&ranks](std::size_t a, std::size_t b) { return ranks[a] < ranks[b]; });
    std::vector<ContactPhone> phones;
    phones.reserve(order.size());
    for (std::size_t i : order) phones.push_back(std::move(contact.Phones[i]));
    contact.Phones = std::move(phones);
}

// The properties a contact is made of; the others are passed over.
bool IsReadProperty(const Property& property) {
    static constexpr std::string_view kNames[] = {
        "FN", "N", "ORG", "X-PHONETIC-LAST-NAME", "X-PHONETIC-FIRST-NAME", "SORT-STRING", "TEL"};
    for (std::string_view name : kNames) {
        if (property.Name == name) return true;
    }
    return property.Name == "SOUND" && !property.XIrmc.empty();
}

void AddProperty(const Property& property, TextCharset fileCharset, Contact& contact,
                 CardReadings& readings) {
    if (property.Encoding == "B" || property.Encoding == "BASE64") return;
    const std::optional<std::string> decoded = PropertyText(property, fileCharset);
    const std::string& name = property.Name;
    if (!decoded) {
        // A value that cannot be read would leave the entry without its name or number: the
        // card is refused, and the reason says which value and charset.
        if (contact.Problem.empty() && IsReadProperty(property)) {
            if (!property.Charset.empty() && !CharsetByName(property.Charset)) {
                contact.Problem = "the " + name + " value is in " + property.Charset +
                                  ", which cannot be read (give the file in UTF-8 or Shift_JIS)";
            } else {
                contact.Problem =
                    "the " + name + " value is not valid " +
                    (property.Charset.empty() ? std::string("UTF-8 or CP932") : property.Charset) +
                    " text";
            }
        }
        return;
    }
    const std::string& text = *decoded;
    if (name == "FN") {
        contact.DisplayName = Component(Components(text), 0);
    } else if (name == "N") {
        const std::vector<std::string> parts = Components(text);
        contact.FamilyName = Component(parts, 0);
        contact.GivenName = Component(parts, 1);
        if (!property.SortAs.empty()) {
            const std::vector<std::string_view> sortAs = SplitOutsideQuotes(property.SortAs, ',');
            readings.sortAsFamily = Trimmed(sortAs[0]);
            if (sortAs.size() > 1) readings.sortAsGiven = Trimmed(sortAs[1]);
        }
    } else if (name == "ORG") {
        contact.Company = Component(Components(text), 0);
    } else if (name == "X-PHONETIC-LAST-NAME") {
        readings.phoneticFamily = Component(Components(text), 0);
    } else if (name == "X-PHONETIC-FIRST-NAME") {
        readings.phoneticGiven = Component(Components(text), 0);
    } else if (name == "SOUND" && !property.XIrmc.empty()) {
        const std::vector<std::string> parts = Components(text);
        readings.irmcFamily = Component(parts, 0);
        readings.irmcGiven = Component(parts, 1);
    } else if (name == "SORT-STRING") {
        readings.sortString = Component(Components(text), 0);
    } else if (name == "TEL") {
        std::string number = Component(Components(text), 0);
        if (AsciiUpper(std::string_view(number).substr(0, 4)) == "TEL:") number.erase(0, 4);
        if (!number.empty()) {
            contact.Phones.push_back({number, KindOfTel(property)});
            int rank = property.Preference > 0 ? property.Preference : 101;
            if (HasType(property, "PREF")) rank = 1;
            readings.phoneRanks.push_back(rank);
        }
    }
}

void SetReadings(const CardReadings& readings, Contact& contact) {
    const std::pair<const std::string*, const std::string*> splitPlaces[] = {
        {&readings.phoneticFamily, &readings.phoneticGiven},
        {&readings.irmcFamily, &readings.irmcGiven},
    };
    for (const auto& [family, given] : splitPlaces) {
        if (family->empty() && given->empty()) continue;
        contact.FamilyReading = *family;
        contact.GivenReading = *given;
        return;
    }
    if (!readings.sortString.empty()) {
        contact.Reading = readings.sortString;
        return;
    }
    contact.FamilyReading = readings.sortAsFamily;
    contact.GivenReading = readings.sortAsGiven;
}

}  // namespace

AddressBook ReadVCards(std::string_view utf8, TextCharset fileCharset) {
    AddressBook book;
    ReadVCardsEach(utf8, fileCharset, KeepIn(book));
    return book;
}

void ReadVCardsEach(std::string_view utf8, TextCharset fileCharset, const ContactSink& take) {
    int depth = 0;  // cards inside a card (AGENT) are passed over
    Contact contact;
    CardReadings readings;
    int cardLine = 0;
    bool afterAgent = false;  // the property before was AGENT: a card may follow inside it
    auto endCard = [&] {
        SetReadings(readings, contact);
        PreferredFirst(readings.phoneRanks, contact);
        take(contact, cardLine);
        contact = Contact{};
    };
    auto unclosed = [&] {
        contact.Problem =
            "the card that begins on line " + std::to_string(cardLine) + " has no END:VCARD";
        endCard();
        depth = 0;
    };
    EachLogicalLine(utf8, [&](const LogicalLine& line) {
        Property property;
        if (!ParseProperty(line.Text, property)) return;
        const std::string value = AsciiUpper(Trimmed(property.Value));
        const bool agent = afterAgent;
        afterAgent = property.Name == "AGENT";
        if (property.Name == "BEGIN" && value == "VCARD") {
            // Only a card an AGENT carries sits inside another; any other BEGIN means the open
            // card lost its end, and the card beginning here is read on its own.
            if (depth > 0 && !agent) unclosed();
            if (depth++ == 0) {
                contact = Contact{};
                readings = CardReadings{};
                cardLine = line.Number;
            }
        } else if (property.Name == "END" && value == "VCARD" && depth > 0) {
            if (--depth == 0) endCard();
        } else if (depth == 1) {
            AddProperty(property, fileCharset, contact, readings);
        }
    });
    if (depth > 0) unclosed();
}
