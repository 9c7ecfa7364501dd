// vCards of the three versions as phones and mail programs write them.
#include "contacts/vcard_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "unit/contacts/contact_printer.h"

namespace {

// Sets four fields and leaves the others as a default Contact has them, so a case that expects a
// reading, a company or a problem has to add it afterwards. The arguments are taken by value and
// moved into place.
Contact Person(std::string fn, std::string family, std::string given,
               std::vector<ContactPhone> phones) {
    Contact c;
    c.DisplayName = std::move(fn);
    c.FamilyName = std::move(family);
    c.GivenName = std::move(given);
    c.Phones = std::move(phones);
    return c;
}

// One call of ReadVCards and the contacts it must give, in the order of the cards. fileCharset
// goes to the reader beside the text and is separate from the CHARSET that a single property may
// name for itself.
struct VCardCase {
    const char* name;
    std::string text;
    TextCharset fileCharset;
    std::vector<Contact> expected;
};

// Changes its own copy and gives a list of one, which fits the expected member as it stands; the
// case with two refused cards takes each contact out again with [0]. The parameter is a plain
// function pointer, so a lambda passed here cannot capture anything.
std::vector<Contact> Expected(Contact c, void (*adjust)(Contact&)) {
    adjust(c);
    return {c};
}

// Phones need not keep the order of the file: in the 4.0 card of the PREF case, PREF=1 puts 3
// first, PREF=2 puts 2 next and the unmarked 1 comes last. With several types on one TEL the
// telling one decides: WORK,VOICE is Work and HOME with FAX is Fax, while a TEL without a type is
// Other.
TEST(VCardReader, ReadsTheCardsOfEachVersion) {
    // In the ISO-2022-JP values the bytes ;3 are one kanji and ED the next, so N must not be cut
    // at that semicolon: the family name is 山田 whole and the given name is empty. Without a
    // CHARSET, =8E=52=93=63 comes out as 山田 by CP932 even though the file is given as UTF-8. A
    // value cut short ends inside a character: =BB=B3=C5 holds one two-byte character and half of
    // the next.
    const VCardCase cases[] = {
        {"3.0 folded, phonetic names, typed TELs",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Yamada\r\n  Taro\r\nN:Yamada;Taro;;;\r\n"
         "X-PHONETIC-LAST-NAME:やまだ\r\nX-PHONETIC-FIRST-NAME:たろう\r\n"
         "TEL;TYPE=WORK,VOICE:03-1234-5678\r\nTEL;TYPE=CELL:090 1111 2222\r\n"
         "TEL;TYPE=HOME;TYPE=FAX:03-9999-0000\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         Expected(Person("Yamada Taro", "Yamada", "Taro",
                         {{"03-1234-5678", PhoneKind::Work},
                          {"090 1111 2222", PhoneKind::Mobile},
                          {"03-9999-0000", PhoneKind::Fax}}),
                  [](Contact& c) {
                      // The phonetic properties fill the two separate readings and leave Reading
                      // alone. In the FN of this card the fold takes away the line break and one
                      // blank; the second blank stays and gives "Yamada Taro".
                      c.FamilyReading = "やまだ";
                      c.GivenReading = "たろう";
                  })},
        {"2.1 quoted-printable Shift_JIS with a soft break, bare types, IrMC reading",
         "BEGIN:VCARD\r\nVERSION:2.1\r\n"
         "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63;=91=BE=\r\n=98=59;;;\r\n"
         "SOUND;X-IRMC-N;CHARSET=SHIFT_JIS:ﾔﾏﾀﾞ;ﾀﾛｳ;;;\r\n"
         "TEL;CELL:09011112222\r\nTEL;WORK;VOICE:0312345678\r\nEND:VCARD\r\n",
         TextCharset::Cp932,
         Expected(Person("", "山田", "太郎",
                         {{"09011112222", PhoneKind::Mobile}, {"0312345678", PhoneKind::Work}}),
                  [](Contact& c) {
                      // SOUND;X-IRMC-N is cut at semicolons like N, family first. Its kana stand
                      // unencoded and come through unchanged in spite of CHARSET=SHIFT_JIS, while
                      // the bytes of N are decoded: 8E 52 93 63 is 山田, and 91 BE joined over the
                      // soft break with 98 59 is 太郎.
                      c.FamilyReading = "ﾔﾏﾀﾞ";
                      c.GivenReading = "ﾀﾛｳ";
                  })},
        {"2.1 quoted-printable UTF-8, QUOTED-PRINTABLE as a bare parameter",
         "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;QUOTED-PRINTABLE:=E5=B1=B1=E7=94=B0\n"
         "TEL:+81 3 1234 5678\nEND:VCARD\n",
         TextCharset::Utf8,
         {Person("山田", "", "", {{"+81 3 1234 5678", PhoneKind::Other}})}},
        {"4.0 SORT-AS of N, tel: URI with quoted types, grouped property, escapes",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Sato\\, Hanako\r\n"
         "N;SORT-AS=\"さとう,はなこ\":Sato;Hanako;;;\r\n"
         "item1.TEL;VALUE=uri;TYPE=\"work,voice\":tel:+81-3-1234-5678\r\nORG:ACME;Sales\r\n"
         "END:VCARD\r\n",
         TextCharset::Utf8,
         Expected(Person("Sato, Hanako", "Sato", "Hanako", {{"+81-3-1234-5678", PhoneKind::Work}}),
                  [](Contact& c) {
                      // The comma inside the quoted SORT-AS parts the family reading from the
                      // given one.
                      c.FamilyReading = "さとう";
                      c.GivenReading = "はなこ";
                      // Only the first component of ORG becomes the company; "Sales" after the
                      // semicolon is left out.
                      c.Company = "ACME";
                  })},
        {"SORT-STRING is a whole reading; the phonetic names come first",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nSORT-STRING:えー\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nSORT-STRING:びー\r\n"
         "X-PHONETIC-LAST-NAME:ビー\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         [] {
             Contact a = Person("A", "", "", {});
             // SORT-STRING does not tell family from given name, so without a phonetic name it
             // goes whole into Reading.
             a.Reading = "えー";
             Contact b = Person("B", "", "", {});
             // Reading stays empty here: one phonetic name is enough to set SORT-STRING aside,
             // although SORT-STRING comes earlier in the card.
             b.FamilyReading = "ビー";
             return std::vector<Contact>{a, b};
         }()},
        {"an AGENT card inside a card and lines outside cards are passed over",
         "junk\r\nBEGIN:VCARD\r\nFN:Outer\r\nAGENT:BEGIN:VCARD\r\nBEGIN:VCARD\r\nFN:Inner\r\n"
         "END:VCARD\r\nTEL:1\r\nEND:VCARD\r\nFN:Stray\r\n",
         TextCharset::Utf8,
         {Person("Outer", "", "", {{"1", PhoneKind::Other}})}},
        {"a card that never ends is given with its problem", "BEGIN:VCARD\r\nFN:Open\r\n",
         TextCharset::Utf8,
         Expected(
             Person("Open", "", "", {}),
             [](Contact& c) { c.Problem = "the card that begins on line 1 has no END:VCARD"; })},
        {"a card without its end does not swallow the cards after it",
         "BEGIN:VCARD\r\nFN:A\r\nTEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nTEL:2\r\n"
         "BEGIN:VCARD\r\nFN:C\r\nTEL:3\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:D\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         [] {
             Contact b = Person("B", "", "", {{"2", PhoneKind::Other}});
             b.Problem = "the card that begins on line 5 has no END:VCARD";
             return std::vector<Contact>{Person("A", "", "", {{"1", PhoneKind::Other}}), b,
                                         Person("C", "", "", {{"3", PhoneKind::Other}}),
                                         Person("D", "", "", {})};
         }()},
        {"the number marked preferred comes first: 2.1 and 3.0 PREF, 4.0 PREF=n",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nTEL;HOME:1\r\nTEL;CELL;PREF:2\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nTEL;TYPE=HOME:1\r\nTEL;TYPE=work,pref:2\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nFN:C\r\nTEL:1\r\nTEL;PREF=2:2\r\n"
         "TEL;VALUE=uri;PREF=1:tel:3\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         {Person("A", "", "", {{"2", PhoneKind::Mobile}, {"1", PhoneKind::Home}}),
          Person("B", "", "", {{"2", PhoneKind::Work}, {"1", PhoneKind::Home}}),
          Person("C", "", "",
                 {{"3", PhoneKind::Other}, {"2", PhoneKind::Other}, {"1", PhoneKind::Other}})}},
        {"Japanese charsets: QP without CHARSET in CP932, EUC-JP, ISO-2022-JP",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=EUC-JP;ENCODING=QUOTED-PRINTABLE:=BB=B3=C5="
         "C4\r\n"
         "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-2022-JP:\x1B$B;3ED\x1B(B\r\n"
         "N;CHARSET=ISO-2022-JP;ENCODING=QUOTED-PRINTABLE:=1B$B;3ED=1B(B;\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         {Person("山田", "", "", {}), Person("山田", "", "", {}), Person("山田", "山田", "", {})}},
        {"EUC-JP with the Windows extensions (NEC's circled digits, IBM's kanji)",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=EUC-JP;ENCODING=QUOTED-PRINTABLE:=8F=F4=FB;=AD="
         "A1\r\nTEL:1\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         {Person("", "髙", "①", {{"1", PhoneKind::Other}})}},
        {"a name in a charset that is not read refuses the card, which says so",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=KOI8-R;ENCODING=QUOTED-PRINTABLE:=E1=E2\r\n"
         "TEL:1\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         Expected(Person("", "", "", {{"1", PhoneKind::Other}}),
                  [](Contact& c) {
                      // The refused card stays in the list with its phone and an empty name. The
                      // message names both the property and the charset.
                      c.Problem =
                          "the FN value is in KOI8-R, which cannot be read (give the file "
                          "in UTF-8 or Shift_JIS)";
                  })},
        {"EUC-JP and ISO-2022-JP values cut short refuse the card",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=EUC-JP;ENCODING=QUOTED-PRINTABLE:=BB=B3=C5\r\n"
         "TEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-2022-JP:\x1B$B;\r\n"
         "TEL:2\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         {Expected(Person("", "", "", {{"1", PhoneKind::Other}}),
                   [](Contact& c) { c.Problem = "the FN value is not valid EUC-JP text"; })[0],
          Expected(
              Person("", "", "", {{"2", PhoneKind::Other}}),
              [](Contact& c) { c.Problem = "the FN value is not valid ISO-2022-JP text"; })[0]}},
        {"a name not valid in its charset refuses the card, which says so",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=8E=52\r\n"
         "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=FF\r\nTEL:1\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         Expected(Person("", "", "", {{"1", PhoneKind::Other}}),
                  [](Contact& c) { c.Problem = "the FN value is not valid UTF-8 text"; })},
        {"a quoted-printable value whose soft break comes just before END:VCARD",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=41=42=\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nFN:C\r\nEND:VCARD\r\n",
         TextCharset::Utf8,
         {Person("AB", "", "", {}), Person("C", "", "", {})}},
    };
    for (const VCardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the contacts are compared; the next test covers SourceLines.
        EXPECT_EQ(ReadVCards(c.text, c.fileCharset).Contacts, c.expected);
    }
}

TEST(VCardReader, EachCardKeepsTheLineItBeginsOn) {
    // LF, CRLF and a lone CR each end one line. The soft break after "x=" and the fold before
    // "folded" join values, yet the lines they span still count.
    const AddressBook book = ReadVCards(
        "junk\nBEGIN:VCARD\nFN:A\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\r\ny\nEND:VCARD\r\n"
        "\r\nBEGIN:VCARD\r\nFN:B\r\n folded\rEND:VCARD\nBEGIN:VCARD\n",
        TextCharset::Utf8);
    EXPECT_EQ(book.SourceLines, (std::vector<int>{2, 8, 12}));
}

}  // namespace
