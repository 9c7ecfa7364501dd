/*
 * Answers the three search names with a JavaScript array built from the bank that the speed-dial
 * pages show. MakeSearchScript checks the name and query before it writes, then a CArrayWriter
 * puts the opening, the values and the closing into the caller's string. The find branch stops at
 * a match count or a size limit; the other two write numbers only. The bank and the finder are
 * shared state.
 */
#include "web/search_script.h"

#include <cstdio>

#include "link/http_message.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_finder.h"
#include "phonebook/speed_dial.h"
#include "phonebook/speed_dial_use.h"
#include "web/script_generator.h"
#include "web/script_string.h"
#include "web/value_sources.h"

namespace {

constexpr std::string_view kFindName = "vx_find.js";
constexpr std::string_view kFreeName = "vx_free.js";
constexpr std::string_view kCountName = "vx_count.js";

constexpr std::string_view kClosing = "];\r\n//-->";

// Longer queries are cut: no name or reading is longer than 20 bytes.
constexpr std::size_t kMaxQueryBytes = 120;

// The values of one array, numbers and strings, written as the pages' scripts are.
class CArrayWriter {
  public:
    // Replaces whatever the string held. The writer keeps a reference, so the string must outlive
    // it.
    explicit CArrayWriter(std::string& out) : m_out(out) { m_out = "<!--\r\narVals=["; }
    void Number(int value) {
        Separate();
        m_out += std::to_string(value);
    }
    void Text(std::string_view cp932) {
        Separate();
        m_out += '"';
        AppendScriptString(m_out, cp932);
        m_out += '"';
    }
    void Close() { m_out += kClosing; }
    std::size_t Size() const { return m_out.size(); }
    // The separator state is not rewound, so a cut must leave at least one value in the array. In
    // WriteFind the count written first ensures that.
    void Truncate(std::size_t size) { m_out.resize(size); }

  private:
    void Separate() {
        if (!m_first) m_out += ',';
        m_first = false;
    }
    std::string& m_out;
    bool m_first = true;
};

std::string FourDigits(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return digits;
}

// Lists one match; false, with nothing written, when it would take the script beyond the
// pages' script limit.
bool WriteMatch(CArrayWriter& array, PhoneBookBank& bank, const PhoneBookMatch& match) {
    const std::size_t before = array.Size();
    ExchangeRecord record;
    if (match.Extension) {
        GetExtension(match.Number, record);
        array.Text(std::string("E").append(std::to_string(match.Number)));
    } else {
        GetSpeedDial(bank, match.Number, record);
        array.Text(FourDigits(match.Number));
    }
    array.Text(FieldText(record.PhoneNumber));
    array.Text(FieldText(record.Name));
    array.Text(FieldText(record.Reading));
    // An extension gets an empty usage, so that a listed match takes five values whichever kind it
    // is.
    array.Text(match.Extension ? std::string_view() : FieldText(record.Usage));
    // The closing is 9 characters, so a match that ends at 11991 stays and one that ends at 11992
    // is cut off whole. The closing therefore fits after a find list.
    if (array.Size() + kClosing.size() <= static_cast<std::size_t>(kScriptLimit)) return true;
    array.Truncate(before);
    return false;
}

// The finder keeps the folded texts between requests; it is used only under the data lock.
CPhoneBookFinder& EditorFinder() {
    static CPhoneBookFinder finder;
    return finder;
}

void WriteFind(CArrayWriter& array, std::string_view query) {
    // Decoding comes before the cut, so the limit counts bytes of text and not the three
    // characters of a "%XX".
    std::string text = UrlDecode(query);
    if (text.size() > kMaxQueryBytes) text.resize(kMaxQueryBytes);
    PhoneBookBank& bank = SpeedDialSourceBank();
    const std::vector<PhoneBookMatch> matches = EditorFinder().Find(bank, text);
    // The total found, not the number listed: with 250 matches the first value is 250 and at most
    // 100 follow.
    array.Number(static_cast<int>(matches.size()));
    for (std::size_t i = 0; i < matches.size() && i < kMaxListedMatches; ++i) {
        if (!WriteMatch(array, bank, matches[i])) break;
    }
}

// The block of a free-number query: one or two digits, 0-19.
int BlockOf(std::string_view query) {
    // Two digits at most keep the value below 100. "07" gives 7; "20" passes the digit test but is
    // refused by the block count.
    if (query.empty() || query.size() > 2) return -1;
    int block = 0;
    for (char c : query) {
        if (c < '0' || c > '9') return -1;
        block = block * 10 + (c - '0');
    }
    return block < kSpeedDialBlockCount ? block : -1;
}

}  // namespace

bool IsSearchScriptName(std::string_view pageName) {
    return pageName == kFindName || pageName == kFreeName || pageName == kCountName;
}

bool MakeSearchScript(std::string_view pageName, std::string_view query, std::string& script) {
    script.clear();
    // Worked out for all three names but tested only for the free-number one, since -1 is the
    // normal result for a search text.
    const int block = BlockOf(query);
    if (!IsSearchScriptName(pageName) || (pageName == kFreeName && block < 0)) return false;
    CArrayWriter array(script);
    const PhoneBookBank& bank = SpeedDialSourceBank();
    if (pageName == kFindName) {
        WriteFind(array, query);
    } else if (pageName == kFreeName) {
        // Block 3 starts at 1500 and ends at 1999. The last argument equals the block size, so the
        // limit cannot shorten the list, and 500 numbers of up to four digits stay far below the
        // script limit without a check.
        const int first = block * kSpeedDialBlockSize;
        const std::vector<int> free =
            FreeSpeedDialNumbers(bank, first, first + kSpeedDialBlockSize - 1, kSpeedDialBlockSize);
        array.Number(static_cast<int>(free.size()));
        for (int number : free) array.Number(number);
    } else {
        const auto counts = SpeedDialUseByBlock(bank);
        int total = 0;
        for (int count : counts) total += count;
        array.Number(total);
        for (int count : counts) array.Number(count);
    }
    array.Close();
    return true;
}
