// A contact turned into speed-dial entries: numbers, readings and names as the fields hold them.
#include "contacts/contact_entry.h"

#include <gtest/gtest.h>

#include "phonebook/fixed_field.h"

namespace {

// One contact and the entries it must give. A refused contact has empty numbers and a non-empty
// refusal, and its entryName and reading are then not compared.
struct EntryCase {
    const char* name;
    Contact contact;
    PhoneChoice phones;
    std::vector<std::string> numbers;  // the entries' numbers; empty when refused
    std::string entryName;             // CP932
    std::string reading;               // CP932
    std::string refusal;               // part of the reason; empty when not refused
    std::size_t notes;
};

// The parameters family, given and reading fill the readings, not the names; DisplayName is the
// one name set. A phone written as a bare number keeps its default kind, which PhoneChoice::First
// still accepts.
Contact Named(std::string name, std::vector<ContactPhone> phones, std::string family = "",
              std::string given = "", std::string reading = "") {
    Contact c;
    c.DisplayName = std::move(name);
    c.Phones = std::move(phones);
    c.FamilyReading = std::move(family);
    c.GivenReading = std::move(given);
    c.Reading = std::move(reading);
    return c;
}

// In numbers, +81 becomes a leading 0, and blanks, dots and brackets go, so +81 3 1234 5678 gives
// 0312345678. A following (0) is not doubled: +81 (0)3 gives 03. The hyphen right after +81 goes
// with it while later ones stay, as in 090-1111-2222. The +1 number keeps its + and is refused for
// it. The long number has 25 digits, one over the limit.
TEST(ContactEntry, MapsNumbersReadingsAndNames) {
    const ContactPhone work{"03-1234-5678", PhoneKind::Work};
    const ContactPhone mobile{"090-1111-2222", PhoneKind::Mobile};
    // Readings become half-width kana, where a voiced character takes two bytes: だ gives C0 DE.
    // The 11-character name is 22 bytes in CP932 and loses its last character to fit 20. With a
    // leading A the name is 21 bytes; a cut at 20 would halve the last character, so 19 bytes
    // remain. PhoneChoice::First follows the order in the contact, not the kind.
    const EntryCase cases[] = {
        {"hiragana reading, family then given",
         Named("A", {work}, "やまだ", "たろう"),
         PhoneChoice::First,
         {"03-1234-5678"},
         "A",
         "\xD4\xCF\xC0\xDE \xC0\xDB\xB3",
         "",
         0},
        {"full-width katakana reading",
         Named("A", {work}, "", "", "ヤマダ"),
         PhoneChoice::First,
         {"03-1234-5678"},
         "A",
         "\xD4\xCF\xC0\xDE",
         "",
         0},
        {"half-width katakana reading",
         Named("A", {work}, "ﾔﾏﾀﾞ"),
         PhoneChoice::First,
         {"03-1234-5678"},
         "A",
         "\xD4\xCF\xC0\xDE",
         "",
         0},
        {"a kanji reading is left out, the entry kept",
         Named("A", {work}, "山田"),
         PhoneChoice::First,
         {"03-1234-5678"},
         "A",
         "",
         "",
         1},
        {"+81 with blanks",
         Named("A", {{"+81 3 1234 5678"}}),
         PhoneChoice::First,
         {"0312345678"},
         "A",
         "",
         "",
         0},
        {"+81 (0) and brackets and dots",
         Named("A", {{"+81 (0)3 (1234).5678"}}),
         PhoneChoice::First,
         {"0312345678"},
         "A",
         "",
         "",
         0},
        {"+81 with hyphens keeps the hyphens",
         Named("A", {{"+81-90-1111-2222"}}),
         PhoneChoice::First,
         {"090-1111-2222"},
         "A",
         "",
         "",
         0},
        {"full-width digits",
         Named("A", {{"０３－１２３４"}}),
         PhoneChoice::First,
         {"03-1234"},
         "A",
         "",
         "",
         0},
        {"dial characters kept",
         Named("A", {{"*72#P1M"}}),
         PhoneChoice::First,
         {"*72#P1M"},
         "A",
         "",
         "",
         0},
        {"an extension is refused",
         Named("A", {{"03-1234 ext. 5"}}),
         PhoneChoice::First,
         {},
         "",
         "",
         "'e' cannot be dialled",
         0},
        {"a character of another script is named, not its bytes",
         Named("A", {{"03-1234 内線 5"}}),
         PhoneChoice::First,
         {},
         "",
         "",
         "phone number 03-1234 内線 5: '内' cannot be dialled",
         0},
        {"another country's + is refused",
         Named("A", {{"+1 555 1234"}}),
         PhoneChoice::First,
         {},
         "",
         "",
         "'+' cannot be dialled",
         0},
        {"more than 24 characters",
         Named("A", {{"0123456789012345678901234"}}),
         PhoneChoice::First,
         {},
         "",
         "",
         "longer than 24",
         0},
        {"no number", Named("A", {}), PhoneChoice::First, {}, "", "", "no phone number", 0},
        {"work chosen",
         Named("A", {mobile, work}),
         PhoneChoice::Work,
         {"03-1234-5678"},
         "A",
         "",
         "",
         0},
        {"mobile chosen, none there",
         Named("A", {work}),
         PhoneChoice::Mobile,
         {},
         "",
         "",
         "no mobile phone number",
         0},
        {"all numbers",
         Named("A", {mobile, work}),
         PhoneChoice::All,
         {"090-1111-2222", "03-1234-5678"},
         "A",
         "",
         "",
         0},
        {"first is the first listed",
         Named("A", {mobile, work}),
         PhoneChoice::First,
         {"090-1111-2222"},
         "A",
         "",
         "",
         0},
        {"a long name is cut to 20 bytes",
         Named("山田太郎右衛門之助乃丞", {work}),
         PhoneChoice::First,
         {"03-1234-5678"},
         "\x8E\x52\x93\x63\x91\xBE\x98\x59\x89\x45\x89\x71\x96\xE5\x94\x56\x8F\x95\x94\x54",
         "",
         "",
         1},
        {"a cut never splits a character",
         Named("A山田太郎右衛門之助乃", {work}),
         PhoneChoice::First,
         {"03-1234-5678"},
         "A\x8E\x52\x93\x63\x91\xBE\x98\x59\x89\x45\x89\x71\x96\xE5\x94\x56\x8F\x95",
         "",
         "",
         1},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContactEntryOptions options;
        options.Phones = c.phones;
        options.Usage = "105";
        const ContactEntries mapped = MapContact(c.contact, options);
        // Searching for an empty string succeeds at once, so this line alone would miss an
        // unexpected refusal; the next one catches it.
        EXPECT_NE(mapped.Refusal.find(c.refusal), std::string::npos) << mapped.Refusal;
        EXPECT_EQ(mapped.Refusal.empty(), c.refusal.empty()) << mapped.Refusal;
        // Stops here on a mismatch, since the loop indexes Entries by the expected count.
        ASSERT_EQ(mapped.Entries.size(), c.numbers.size());
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            const ExchangeRecord& entry = mapped.Entries[i];
            EXPECT_EQ(FieldText(entry.PhoneNumber), c.numbers[i]);
            EXPECT_EQ(FieldText(entry.Name), c.entryName);
            EXPECT_EQ(FieldText(entry.Reading), c.reading);
            EXPECT_EQ(FieldText(entry.Usage), "105");
            // Group 01 and trunk group 0 come out although the options above set neither.
            EXPECT_EQ(FieldText(entry.SpeedDialGroup), "01");
            EXPECT_EQ(entry.TrunkGroup, 0);
        }
        // Counts the losses that did not stop the entry: a reading left out or a name cut gives
        // one note, while the refused contacts here give none.
        EXPECT_EQ(mapped.Notes.size(), c.notes);
    }
}

// What the fields cannot hold is mended on the way, and the note says what became of it.
TEST(ContactEntry, NamesReadingsAndNumbersAreMendedAndTheNoteSaysHow) {
    // The text in said is searched in the refusal and the notes together; an empty number marks a
    // contact that must be refused.
    struct Case {
        const char* name;
        Contact contact;
        std::string entryName;  // CP932
        std::string reading;    // CP932
        std::string number;     // empty when refused
        std::string said;       // part of a note, or of the refusal
    };
    // Each control character becomes one blank, so CR LF gives two, and after ESC the rest of the
    // sequence stays as text: [31m. The comma and the blank behind it leave two blanks in the
    // company name. ß grows to two letters, and 😀 gives one ? though it takes four bytes in UTF-8.
    // A name or reading is mended or dropped with a note, but a number that cannot be dialled
    // refuses the contact: p is turned into P, w has no such form.
    const Case cases[] = {
        {"a line feed in the name (vCard's \\n) becomes a blank", Named("x\n0005", {{"1"}}),
         "x 0005", "", "1", "control characters of the name became blanks"},
        {"CR LF, TAB and ESC in the name", Named("a\r\nb\tc\x1B[31m", {{"1"}}), "a  b c [31m", "",
         "1", "control characters of the name became blanks"},
        {"DEL in the name", Named("a\x7F", {{"1"}}), "a ", "", "1",
         "control characters of the name became blanks"},
        {"a comma in the name", Named("Acme, Inc.", {{"1"}}), "Acme  Inc.", "", "1",
         ", of the name became blanks"},
        {"ß becomes ss", Named("Außenstelle", {{"1"}}), "Aussenstelle", "", "1", "ß as ss"},
        {"accented letters become their base letter", Named("José Müller", {{"1"}}), "Jose Muller",
         "", "1", "é as e, ü as u"},
        {"a character with no near form becomes one '?'", Named("A😀€", {{"1"}}), "A??", "", "1",
         "😀 as ?, € as ?"},
        {"a reading in Latin letters is left out", Named("A", {{"1"}}, "Dart-mowth", "Grregg"), "A",
         "", "1", "reading \"Dart-mowth Grregg\" left out: it is in Latin letters"},
        {"SORT-STRING android is left out", Named("A", {{"1"}}, "", "", "android"), "A", "", "1",
         "left out: it is in Latin letters"},
        {"p is a pause", Named("A", {{"p1234p5678"}}), "A", "", "P1234P5678", ""},
        {"w has no equivalent and is named", Named("A", {{"1234w9"}}), "", "", "",
         "'w' (wait) cannot be dialled"},
        {"the refused character is named whole", Named("A", {{"03-1234 内線5"}}), "", "", "",
         "'内' cannot be dialled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The contacts have a single phone each, so the default options must give exactly one
        // entry unless the number is refused.
        const ContactEntries mapped = MapContact(c.contact, ContactEntryOptions{});
        // Joins the refusal and the notes so that one search covers both.
        std::string said = mapped.Refusal;
        for (const ContactNote& note : mapped.Notes) said += "|" + note.Text;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.number.empty()) {
            EXPECT_TRUE(mapped.Entries.empty());
            continue;
        }
        ASSERT_EQ(mapped.Entries.size(), 1u) << said;
        EXPECT_EQ(FieldText(mapped.Entries[0].Name), c.entryName);
        EXPECT_EQ(FieldText(mapped.Entries[0].Reading), c.reading);
        EXPECT_EQ(FieldText(mapped.Entries[0].PhoneNumber), c.number);
    }
}

// The fields are filled from the weakest to the strongest, so each step shows the new one taking
// effect. A given name alone gets no leading blank, and family comes before given with one blank
// between them.
TEST(ContactEntry, TheNameFallsBackToFamilyAndGivenThenCompany) {
    Contact c;
    c.Company = "ACME";
    EXPECT_EQ(ContactName(c), "ACME");
    c.GivenName = "Taro";
    EXPECT_EQ(ContactName(c), "Taro");
    c.FamilyName = "Yamada";
    EXPECT_EQ(ContactName(c), "Yamada Taro");
    c.DisplayName = "Y. Taro";
    EXPECT_EQ(ContactName(c), "Y. Taro");
}

}  // namespace
