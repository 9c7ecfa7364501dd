/*
 * Works out what a load of a record file would store and lists, line by line, what would be lost
 * or changed. RunLoadPass sorts out files that could not be read, PassRecordText removes the
 * header record and applies the size limit, and CChecker walks the table lines. Speed-dial lines
 * are also put into a scratch bank, so that later lines, the usage lists and the duplicate search
 * see the effect of earlier ones. The usage lists are global and are therefore emptied for the
 * check and restored after it.
 */
#include "phonebook/load_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "phonebook/dial_code.h"
#include "phonebook/extension_directory.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/header_record.h"
#include "phonebook/record_buffer.h"
#include "phonebook/record_parse.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/cleared_memory.h"
#include "platform/text_encoding.h"

namespace {

// A finding in PassRecordText spells this limit out as 1,920,000 bytes, so the two have to change
// together.
constexpr std::size_t kReadLimit = kRecordSlotSize * kRecordSlotCount;
// Widths the extension directory stores: extension number, name and reading.
constexpr std::size_t kExtensionNumberLength = 4;
// extension_directory.cpp has its own constants with the same values; a change of width is needed
// in both places.
constexpr std::size_t kExtensionTextLength = 10;

// Puts the usage lists back as they were when the check ends: the check's scratch puts go
// through the same lists as the tool's banks.
class CUsageListsGuard {
  public:
    // The copy is made in the initializer, before the body empties the lists. Starting empty means
    // that the limit of members per usage counts the lines of this file alone.
    CUsageListsGuard() : m_saved(UsageGroupList) { EmptyUsageGroupList(); }
    ~CUsageListsGuard() { UsageGroupList = m_saved; }
    // A copy of the guard would write the saved lists back a second time, at a moment nobody
    // expects.
    CUsageListsGuard(const CUsageListsGuard&) = delete;
    CUsageListsGuard& operator=(const CUsageListsGuard&) = delete;

  private:
    decltype(UsageGroupList) m_saved;
};

// A CP932 value for a message: UTF-8 between 「 and 」.
// The field in 「」 as UTF-8, with its control characters shown in caret notation (^I, ^[, ^?)
// and a C1 control as '?', so that a finding never moves a terminal's cursor, shifts the
// TAB-separated columns of `check` or starts an escape sequence.
std::string Quoted(std::string_view cp932) {
    // The conversion comes first because the tests below look for control characters by their
    // UTF-8 bytes.
    const std::string utf8 = Cp932ToUtf8Lossy(cp932);
    std::string text = "「";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            text += '^';
            // Flipping this bit gives the caret letter: TAB is 0x09 and becomes 0x49, "I", while
            // 0x7F becomes 0x3F, "?".
            text += static_cast<char>(byte ^ 0x40);
        } else if (byte == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F are written in UTF-8 as 0xC2 and a byte 0x80 to 0x9F. Both bytes
            // are used up for the one question mark.
            text += '?';
            ++i;
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text + "」";
}

bool HasBlankedCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The second byte of a double-byte character is stepped over, since it may equal a
        // backslash without being one.
        if (IsSjisLeadByte(byte)) {
            ++i;
        } else if (text[i] != ',' && IsBlankedCharacter(text[i])) {
            return true;
        }
    }
    return false;
}

// What the finding of a field with blanked characters says they are.
std::string_view BlankedCharactersText(std::string_view text) {
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    return control ? "の制御文字と \" \\ < > は空白になります。"
                   : "の \" \\ < > は空白になります。";
}

// True for text that is valid UTF-8 with at least one character of three bytes or more: a
// file saved as UTF-8 by mistake (CP932 text almost never passes this test).
bool LooksLikeUtf8(std::string_view text) {
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot begin a UTF-8 character, such as a continuation byte
        // or 0xC0.
        std::size_t length = byte < 0x80                    ? 1
                             : byte >= 0xC2 && byte <= 0xDF ? 2
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                            : 0;
        // A character cut off at the end of the text also fails the test, so the caller should
        // pass the whole field and not a shortened one.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        // Two-byte sequences alone prove nothing: two half-width katakana in CP932, such as 0xC3
        // 0xB1, have the same form.
        wide = wide || length >= 3;
        i += length;
    }
    return wide;
}

// A line that holds fields (a comma), as opposed to the end tags of a document.
bool LooksLikeData(std::string_view line) { return line.find(',') != std::string_view::npos; }

// The first line from `pos` on that begins with a digit; empty when none does.
std::string_view NextNumberedLine(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        std::string_view line = NextRecordLine(text, pos);
        // A first digit is enough here, and lines such as end tags are passed over.
        if (LeadingNumber(line, 4) >= 0) return line;
    }
    return {};
}

// The lines of the file as an editor shows them (CR LF, CR or LF end a line), compared without
// one trailing comma, so that a table line of the record text can be found in the file.
class CFileLines {
  public:
    explicit CFileLines(std::string_view bytes) {
        // CR and LF are counted separately, so a file with CR LF reserves about twice what it
        // needs, but the vector does not grow while it is filled.
        m_lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                                 std::count(bytes.begin(), bytes.end(), '\r')) +
                        1);
        std::size_t start = 0;
        // The loop runs one step past the last byte, so that a last line without a line end is
        // still added.
        for (std::size_t i = 0; i <= bytes.size(); ++i) {
            if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
            m_lines.push_back(WithoutComma(bytes.substr(start, i - start)));
            // The LF of a CR LF pair is skipped, or every such line would be followed by an empty
            // one and the line numbers would double.
            if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }

    // The file line of the next table line: the first line after the last one found that reads
    // the same; one after the last one found when none does (a line the conversion changed).
    int Find(std::string_view tableLine) {
        std::string_view wanted = WithoutComma(tableLine);
        // The search only moves forward, so lines must be asked for in table order. Two identical
        // lines then get their own numbers instead of both getting the first.
        for (std::size_t i = m_next; i < m_lines.size(); ++i) {
            if (m_lines[i] == wanted) {
                m_next = i + 1;
                return static_cast<int>(i) + 1;
            }
        }
        return static_cast<int>(++m_next);
    }

  private:
    static std::string_view WithoutComma(std::string_view line) {
        // The CR has to go first, because a comma before it would not be at the end otherwise.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.ends_with(',')) line.remove_suffix(1);
        return line;
    }

    // These are views into the bytes given to the constructor, which must stay alive as long as
    // this object is used.
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
};

// Collects the findings for one file. One of the two table checks runs, the lines to store are
// taken from m_stored, and Finish comes last because it moves the result out.
class CChecker {
  public:
    explicit CChecker(std::string_view fileBytes) : m_lines(fileBytes) {}

    void Add(int line, int number, std::string text) {
        m_result.findings.push_back({line, number, std::move(text)});
        if (line > 0) m_affected.insert(line);
    }

    // Findings common to the texts of both tables: characters CP932 cannot hold.
    void CheckEncoding(int line, int number, std::string_view label, std::string_view value) {
        if (value.empty()) return;
        // The UTF-8 test goes first because such a text may also fail the CP932 test, and the
        // advice to save the file again is the more useful finding.
        if (LooksLikeUtf8(value)) {
            Add(line, number,
                std::string(label) + "がUTF-8で書かれています。CP932（Shift_JIS）で保存し直して" +
                    "ください（このままでは文字化けして読み込まれます）。");
        } else if (!IsCp932Text(value)) {
            Add(line, number,
                std::string(label) + Quoted(value) +
                    "にCP932で表せない文字（壊れた2バイト文字）があります。そのバイトのまま読み込" +
                    "まれます。");
        }
    }

    // The reading as the load filters it (cut at a control character or a byte 0xE0-0xFF),
    // with the findings of the filter and of the put's check over `scanLength` bytes. Empty
    // when the put refuses it.
    std::string CheckReadingField(int line, int number, std::string_view reading,
                                  std::size_t scanLength) {
        // The reading is cut to 20 bytes before it is filtered, so that the comparison below shows
        // what the filter removed and not what the width did.
        const std::string_view cut = reading.substr(0, 20);
        std::string filtered = FilterFileReading(cut);
        if (filtered.size() < cut.size()) {
            Add(line, number,
                "ヨミガナ" + Quoted(reading) + "は制御文字か全角文字のところで終わり、" +
                    Quoted(filtered) + "として読み込まれます。");
        }
        std::array<char, 21> checked{};
        // The filtered text has at most 20 bytes, so the last of the 21 stays zero.
        SetFieldText(checked, filtered);
        // CheckReading blanks characters in its own copy. The text returned is the one from before
        // that, so the caller can still find and report the characters that will become blanks.
        if (CheckReading(checked, scanLength)) return filtered;
        Add(line, number,
            "ヨミガナ" + Quoted(filtered) +
                "に使えない文字（半角カナと英数字以外）があります。ヨミガナは登録されず、元の値" +
                "のままです。");
        return {};
    }

    void CheckSpeedDial(std::string_view text);
    void CheckExtension(std::string_view text);

    LoadCheckResult Finish() {
        m_result.readable = true;
        m_result.affectedLines = static_cast<int>(m_affected.size());
        return std::move(m_result);
    }

    CFileLines m_lines;
    LoadCheckResult m_result;
    // A set, so that a line with several findings counts as one affected line.
    std::set<int> m_affected;
    // The table lines the load stores.
    std::vector<ParsedRecordLine> m_stored;

  private:
    void SpeedDialLine(std::string_view line, int fileLine, const ParsedRecordLine& parsed,
                       PhoneBookBank& scratch);
    void ReportDuplicates(const PhoneBookBank& scratch);

    // The file line of each speed-dial number's last line; 0 for a number without one.
    std::vector<int> m_lineOfNumber = std::vector<int>(kSpeedDialCount, 0);
};

// Pads with zeros to the width the tables use: number 7 at width 4 gives "0007".
std::string Digits(int number, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, number);
    return text;
}

// The findings of the first field: a number that is not one to four digits is read as its
// leading digits.
void CheckNumberField(CChecker& checker, int fileLine, int number, std::string_view field,
                      std::string_view label, int width) {
    // An empty field or one with more than four characters is reported too, even if it consists of
    // digits.
    bool plain = !field.empty() && field.size() <= 4;
    for (char c : field) plain = plain && c >= '0' && c <= '9';
    if (!plain) {
        checker.Add(fileLine, number,
                    std::string(label) + Quoted(field) + "は先頭の数字だけが読まれ、" +
                        Digits(number, width) + "として読み込まれます。");
    }
}

// Compares the raw fields of one line with the record the parse made of it, reports the
// differences, and then puts the record into the scratch bank. The raw fields are needed because
// the record no longer shows what was cut or replaced. The number indexes m_lineOfNumber directly,
// so it must lie within the speed-dial range.
void CChecker::SpeedDialLine(std::string_view line, int fileLine, const ParsedRecordLine& parsed,
                             PhoneBookBank& scratch) {
    const int number = parsed.number;
    const ExchangeRecord& record = parsed.record;
    RecordLineFields fields(line);
    CheckNumberField(*this, fileLine, number, fields.Get(0, std::string_view::npos), "短縮番号", 4);
    int& lineOfNumber = m_lineOfNumber[static_cast<std::size_t>(number)];
    if (lineOfNumber > 0) {
        Add(fileLine, number,
            "短縮番号" + Digits(number, 4) + "は" + std::to_string(lineOfNumber) +
                "行目にもあります。後の行の内容が残ります。");
    }
    lineOfNumber = fileLine;

    const std::string_view phone = fields.Get(1, std::string_view::npos);
    const std::string_view name = fields.Get(2, std::string_view::npos);
    const std::string_view reading = fields.Get(3, std::string_view::npos);
    const std::string_view usage = fields.Get(4, std::string_view::npos);
    const std::string_view group = fields.Get(5, std::string_view::npos);
    const std::string_view trunk = fields.Get(6, std::string_view::npos);
    // A line without phone number, name and reading skips the checks of usage and groups below.
    const bool empty = phone.empty() && name.empty() && reading.empty();

    if (phone.size() > kPhoneNumberLength) {
        Add(fileLine, number,
            "電話番号" + Quoted(phone) + "は24文字を超えるため" +
                Quoted(phone.substr(0, kPhoneNumberLength)) + "に切られます。");
    }
    PackedPhoneNumber packed{};
    // Only the result counts here; the packed bytes are not used. The text is cut to 24 characters
    // first, so a bad character in place 25 is not reported as refusing the number.
    if (!PackPhoneNumber(phone.substr(0, kPhoneNumberLength), packed)) {
        Add(fileLine, number,
            "電話番号" + Quoted(phone) +
                "に使えない文字があります（使えるのは数字と * # P - M）。電話番号は登録されず、" +
                "元の値のままです。");
    }

    const std::string_view storedName = FieldText(record.Name);
    // The comparison is with what the parse kept and not with 20, so a cut that kept fewer bytes
    // is noticed as well.
    if (name.size() > storedName.size()) {
        Add(fileLine, number,
            "名前" + Quoted(name) + "は20バイトを超えるため" + Quoted(storedName) +
                "に切られます。");
    }
    // Only the kept part is tested, since a character that was cut off will not become a blank.
    if (HasBlankedCharacter(storedName)) {
        Add(fileLine, number,
            "名前" + Quoted(storedName) + std::string(BlankedCharactersText(storedName)));
    }
    CheckEncoding(fileLine, number, "名前", name);

    if (reading.size() > 20) {
        Add(fileLine, number, "ヨミガナ" + Quoted(reading) + "は20バイトを超えるため切られます。");
    }
    // A refused reading comes back empty, so the test for blanked characters adds no second
    // finding about it.
    const std::string filtered = CheckReadingField(fileLine, number, reading, 20);
    if (HasBlankedCharacter(filtered)) {
        Add(fileLine, number,
            "ヨミガナ" + Quoted(filtered) + std::string(BlankedCharactersText(filtered)));
    }

    if (!empty) {
        // The first three characters decide, so "1011" is judged as 101: it gets the finding about
        // its length but not the one about an invalid usage.
        const int usageValue = UsageValue(usage.substr(0, 3));
        if (usage.size() > 3) {
            Add(fileLine, number, "用途" + Quoted(usage) + "は3文字を超えるため切られます。");
        }
        if (!phone.empty() && !IsValidUsage(usageValue)) {
            Add(fileLine, number,
                "用途" + Quoted(usage) +
                    "は不正です（用途エラー: 使えるのは 1, 2, 101～120）。用途「1」として読み込" +
                    "まれます。");
        }
        // A group that does not begin with a digit gives -1 and falls under the same finding as 0
        // or 16. "016" is read as 1 and is reported only for its length.
        const int groupValue = LeadingNumber(group.substr(0, 2));
        if (groupValue < 1 || groupValue > 15) {
            Add(fileLine, number, "短縮G" + Quoted(group) + "は01～15ではないため01になります。");
        } else if (group.size() > 2) {
            Add(fileLine, number, "短縮G" + Quoted(group) + "は2文字を超えるため切られます。");
        }
        // One character followed by a blank counts as a single character: "3 " is accepted and
        // "12" is not.
        const bool oneCharacter = trunk.size() == 1 || (trunk.size() > 1 && trunk[1] == ' ');
        if (!trunk.empty() && !oneCharacter) {
            Add(fileLine, number, "外線G" + Quoted(trunk) + "は1文字ではないため0になります。");
        } else if (!trunk.empty() && (trunk[0] < '0' || trunk[0] > '6')) {
            Add(fileLine, number, "外線G" + Quoted(trunk) + "は0～6ではないため0になります。");
        }
        // From here on the usage is the one in the parsed record, because the raw field may have
        // been cut or replaced.
        const int storedUsage = UsageValue(FieldText(record.Usage));
        const bool listUsage = storedUsage >= kFirstGroupUsage && storedUsage <= kLastGroupUsage;
        // An empty trunk field causes no finding here, while group "03" or trunk "2" does.
        if (listUsage && (groupValue != 1 || (!trunk.empty() && trunk[0] != '0'))) {
            Add(fileLine, number,
                "用途" + std::to_string(storedUsage) +
                    "の短縮番号は短縮G 01・外線G 0 として登録されます。");
        }
        // The list holds the members put by earlier lines. A number already in it may be stored
        // again when the list is full, since it takes no new place.
        if (listUsage &&
            UsageGroupList[static_cast<std::size_t>(storedUsage - kFirstGroupUsage)].Count >=
                kUsageGroupMembers &&
            !IsUsageGroupMember(storedUsage, number)) {
            Add(fileLine, number,
                "用途" + std::to_string(storedUsage) +
                    "の短縮番号はすでに30件あります（31件目）。" +
                    "この行は登録されず、元の内容のままです。");
        }
    }
    // The put comes after the tests, because the list test must see the state before this line. It
    // fills the lists for later lines and the bank for ReportDuplicates.
    PutSpeedDialInto(scratch, number, record);
    ++m_result.storedLines;
}

// A hash of a packed number's text (its codes up to the first end code) and a usage.
std::uint32_t PhoneNumberHash(const PackedPhoneNumber& packed, int usage) {
    // Mixing the usage into the start value usually sends equal phone numbers with different
    // usages to different slots.
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(usage);
    for (int i = 0; i < kPhoneNumberLength; ++i) {
        const auto byte = static_cast<unsigned char>(packed[static_cast<std::size_t>(i / 2)]);
        const unsigned code = i % 2 == 0 ? byte & 0x0Fu : byte >> 4;
        // Stopping at the end code leaves leftover bytes out of the hash. Numbers that
        // SamePhoneNumber calls equal must hash alike, or their duplicates would be missed.
        if (code == 0) break;
        hash = (hash ^ code) * 16777619u;
    }
    return hash;
}

void CChecker::ReportDuplicates(const PhoneBookBank& scratch) {
    // The first number of each (phone number, usage) pair, in a table addressed by the pair's
    // hash (a power of two above twice the entries, so that probes stay short); a later number
    // with the same pair is a duplicate.
    constexpr std::size_t kSlots = 32768;
    // The value -1 marks a free slot. With fewer entries than slots there is always a free one,
    // which is what ends a search without a match.
    std::vector<int> first(kSlots, -1);
    for (int number = 0; number < kSpeedDialCount; ++number) {
        const int fileLine = m_lineOfNumber[static_cast<std::size_t>(number)];
        // Numbers without a line in this file are left out, since a finding needs a line to point
        // to.
        if (fileLine == 0) continue;
        const SpeedDialEntry& entry = scratch.SpeedDial[static_cast<std::size_t>(number)];
        if (entry.PhoneNumber[0] == '\0') continue;
        const int usage = NumericUsage(FieldText(entry.Usage));
        std::size_t slot = PhoneNumberHash(entry.PhoneNumber, usage) & (kSlots - 1);
        // The mask wraps the search around, so slot 32767 is followed by slot 0.
        for (; first[slot] >= 0; slot = (slot + 1) & (kSlots - 1)) {
            const SpeedDialEntry& other = scratch.SpeedDial[static_cast<std::size_t>(first[slot])];
            // Different pairs can share a hash, so the phone number and usage themselves have to
            // be compared.
            if (SamePhoneNumber(other.PhoneNumber, entry.PhoneNumber) &&
                NumericUsage(FieldText(other.Usage)) == usage) {
                break;
            }
        }
        // The search ends either at a free slot or at an equal pair, and this test tells them
        // apart.
        if (first[slot] < 0) {
            first[slot] = number;
            continue;
        }
        // Later numbers all name the first one: if 5, 9 and 12 are equal, the findings for 9 and
        // 12 both name 0005.
        Add(fileLine, number,
            "短縮番号" + Digits(first[slot], 4) + "と電話番号" +
                Quoted(UnpackPhoneNumber(entry.PhoneNumber)) +
                "・用途が同じです（重複）。重複登録不可では編集の際に重複エラーになります。");
    }
}

void CChecker::CheckSpeedDial(std::string_view text) {
    // The guard restores the lists on the early return below as well as at the end.
    CUsageListsGuard lists;
    // Zero without writing its pages: only the entries the text puts are ever touched.
    auto scratch = std::make_unique_for_overwrite<PhoneBookBank>();
    ClearMemory(scratch.get(), sizeof(PhoneBookBank));
    m_stored.reserve(kSpeedDialCount);
    std::size_t pos = 0;
    NextRecordLine(text, pos);  // the column line
    // The position is limited to the text size because substr throws when it starts beyond the
    // end.
    if (!StartsSpeedDialData(text.substr(std::min(pos, text.size())))) {
        std::size_t probe = pos;
        std::string_view firstLine = NextRecordLine(text, probe);
        const int fileLine = firstLine.empty() ? 0 : m_lines.Find(firstLine);
        Add(fileLine, -1,
            "最初のデータ行が「0,」か「000」で始まらないため、短縮番号は1件も読み込まれません。");
        return;
    }
    int expected = 0;
    while (pos < text.size()) {
        // The load ends at a line that begins with a blank or once number 9999 was read, so one
        // finding stands for the rest of the file.
        if (expected >= kSpeedDialCount || text[pos] == ' ') {
            // Only table lines are lost here: end tags and blank text never store anything.
            std::string_view next = NextNumberedLine(text, pos);
            if (next.empty()) break;
            Add(m_lines.Find(next), -1,
                expected >= kSpeedDialCount
                    ? "短縮番号9999の後の行は読み込まれません（ここから後の行すべて）。"
                    : "空白で始まる行で読込が終わります（ここから後の行すべて読み込まれません）。");
            break;
        }
        std::string_view line = NextRecordLine(text, pos);
        if (line.empty()) continue;
        // The line is looked up before it is parsed, so that rejected lines also move the file
        // position forward and later numbers stay right.
        const int fileLine = m_lines.Find(line);
        ParsedRecordLine parsed;
        if (!SpeedDialLineRecord(line, 0, parsed.number, parsed.record)) {
            if (LooksLikeData(line)) {
                Add(fileLine, -1, "先頭が短縮番号ではないため、この行は読み込まれません。");
            }
            continue;
        }
        SpeedDialLine(line, fileLine, parsed, *scratch);
        m_stored.push_back(parsed);
        // Number 9999 makes this 10000 and ends the table at the next round. A line that was
        // skipped leaves the value alone.
        expected = parsed.number + 1;
    }
    // Duplicates can only be judged after the last line, because a later line may replace an
    // entry. Their findings therefore follow the others and are out of line order.
    ReportDuplicates(*scratch);
}

// Walks the extension table in the same way but without a scratch bank, because the findings
// depend on single lines and on the positions already seen.
void CChecker::CheckExtension(std::string_view text) {
    const auto& shown = ExtensionPositions();
    std::map<int, int> lineOfPosition;
    std::size_t pos = 0;
    // A speed-dial table stores nothing as the extension directory.
    const bool speedDialTable = IsSpeedDialColumnLine(NextRecordLine(text, pos));
    // The counter also rises for empty and rejected lines, so these use up part of the limit.
    for (int lines = 0; pos < text.size(); ++lines) {
        std::string_view line = NextRecordLine(text, pos);
        if (lines >= kMaxExtensionLines) {
            // Beyond the limit, lines without a number are passed over, and the first numbered one
            // gives the single finding for the rest.
            if (LeadingNumber(line, 4) < 0) continue;
            Add(m_lines.Find(line), -1,
                "内線電話帳は278行までしか読まれないため、この行から後は読み込まれません。");
            break;
        }
        if (line.empty()) continue;
        const int fileLine = m_lines.Find(line);
        ParsedRecordLine parsed;
        if (!ExtensionLineRecord(line, parsed.number, parsed.record)) {
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            if (LooksLikeData(line)) {
                Add(fileLine, -1, "先頭が収容位置ではないため、この行は読み込まれません。");
            }
            continue;
        }
        // The list also takes lines with positions refused below, such as 150; PutExtension
        // returns false for those.
        if (!speedDialTable) m_stored.push_back(parsed);
        const int position = parsed.number;
        const ExchangeRecord& record = parsed.record;
        RecordLineFields fields(line);
        CheckNumberField(*this, fileLine, position, fields.Get(0, std::string_view::npos),
                         "収容位置", 3);
        if (ExtensionSlot(position) < 0) {
            Add(fileLine, position,
                "収容位置" + std::to_string(position) + "は121～299のため読み込まれません。");
            continue;
        }
        // Position 320 has slot 77 but is not among the 36 positions shown, so it ends up here.
        if (std::find(shown.begin(), shown.end(), position) == shown.end()) {
            Add(fileLine, position,
                "収容位置" + std::to_string(position) +
                    "は内線電話帳にない位置です（101～120, 301～312, 601～604）。読み込んでも表示" +
                    "も保存もされません。");
            continue;
        }
        if (auto seen = lineOfPosition.find(position); seen != lineOfPosition.end()) {
            Add(fileLine, position,
                "収容位置" + std::to_string(position) + "は" + std::to_string(seen->second) +
                    "行目にもあります。後の行の内容が残ります。");
        }
        lineOfPosition[position] = fileLine;

        const std::string_view number = fields.Get(1, std::string_view::npos);
        const std::string_view kept = FieldText(record.PhoneNumber);
        // The kept number can be shorter because characters were dropped or because it was cut.
        // Only non-dial characters are collected, so a pure cut gives no finding here.
        if (kept.size() < number.size()) {
            std::string dropped;
            for (char c : number) {
                if (DialCodeOf(c) <= 0) dropped += c;
            }
            if (!dropped.empty()) {
                Add(fileLine, position,
                    "内線番号" + Quoted(number) + "の使えない文字" + Quoted(dropped) +
                        "は除かれます。");
            }
        }
        if (kept.size() > kExtensionNumberLength) {
            Add(fileLine, position,
                "内線番号" + Quoted(kept) + "は4文字を超えるため" +
                    Quoted(kept.substr(0, kExtensionNumberLength)) + "に切られます。");
        }
        const std::string_view name = fields.Get(2, std::string_view::npos);
        const std::string_view storedName = FieldText(record.Name).substr(0, kExtensionTextLength);
        if (name.size() > storedName.size()) {
            Add(fileLine, position,
                "内線名称" + Quoted(name) + "は10バイトを超えるため" + Quoted(storedName) +
                    "に切られます。");
        }
        if (HasBlankedCharacter(storedName)) {
            Add(fileLine, position,
                "内線名称" + Quoted(storedName) + std::string(BlankedCharactersText(storedName)));
        }
        CheckEncoding(fileLine, position, "内線名称", name);

        const std::string_view reading = fields.Get(3, std::string_view::npos);
        // The scan covers 12 bytes, as in PutExtension, although 10 are stored.
        const std::string filtered = CheckReadingField(fileLine, position, reading, 12);
        if (filtered.size() > kExtensionTextLength) {
            Add(fileLine, position,
                "ヨミガナ" + Quoted(filtered) + "は10バイトを超えるため" +
                    Quoted(std::string_view(filtered).substr(0, kExtensionTextLength)) +
                    "に切られます。");
        }
        ++m_result.storedLines;
    }
}

}  // namespace

namespace {

LoadPass PassRecordText(std::string_view recordText, std::string_view fileBytes, int kind) {
    LoadPass pass;
    CChecker checker(fileBytes);
    std::string_view text = recordText;
    if (HasFileHeaderRecord(text.substr(0, kFileHeaderSize))) {
        pass.annotation = ParseHeaderAnnotation(text.substr(0, kFileHeaderSize));
        // A header that is shorter than 192 bytes uses up the whole text, and the limit keeps
        // remove_prefix within it.
        text.remove_prefix(std::min(text.size(), kFileHeaderSize));
    }
    if (text.size() > kReadLimit) text = text.substr(0, kReadLimit);
    // This applies only when there is no CR LF at all. A file with mixed line ends goes on to the
    // table checks.
    if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos) {
        checker.Add(0, -1,
                    "行末がCR LFではなくLFだけのため、ファイル全体が1行として読まれ、何も読み込ま"
                    "れません。");
    } else if (kind == kLocalFileSpeedDial) {
        checker.CheckSpeedDial(text);
    } else {
        checker.CheckExtension(text);
    }
    if (recordText.size() > kReadLimit + kFileHeaderSize) {
        checker.Add(0, -1, "ファイルの1,920,000バイトを超える部分は読み込まれません。");
    }
    // The lines are moved out separately, as Finish hands over the findings and counts alone.
    pass.lines = std::move(checker.m_stored);
    pass.check = checker.Finish();
    return pass;
}

}  // namespace

LoadCheckResult CheckRecordText(std::string_view recordText, std::string_view fileBytes, int kind) {
    return PassRecordText(recordText, fileBytes, kind).check;
}

LoadPass RunLoadPass(const LocalFileText& file, int kind) {
    // An unreadable file leaves readable unset and fills failure. A file that was read but has no
    // usable table counts as readable and carries one finding for the whole file.
    if (!file.read) {
        LoadPass pass;
        pass.check.failure = "ファイルが読み込めません。";
        return pass;
    }
    if (!file.failure.empty()) {
        LoadPass pass;
        pass.check.readable = true;
        pass.check.findings.push_back(
            {0, -1,
             "表の前に <USER> の行（注釈行）がないため、ファイル全体が読み込まれません（ファイル"
             "データ取得エラー）。"});
        return pass;
    }
    return PassRecordText(file.RecordText(), file.FileBytes(), kind);
}

LoadCheckResult CheckLocalFile(const std::filesystem::path& path, int kind) {
    return RunLoadPass(ReadLocalFileText(path, kind), kind).check;
}

std::string FormatLoadFinding(const LoadFinding& finding, int kind) {
    std::string line = finding.line > 0 ? std::to_string(finding.line) : "-";
    line += '\t';
    line += finding.number >= 0 ? Digits(finding.number, kind == kLocalFileSpeedDial ? 4 : 3)
                                : std::string("-");
    line += '\t';
    line += finding.text;
    return line;
}

std::string LoadNoticeText(const LoadCheckResult& result, const std::filesystem::path& path,
                           int kind) {
    if (result.findings.empty()) return {};
    const std::string kindName = kind == kLocalFileSpeedDial ? "speed-dial" : "extension";
    std::string text = "\nファイル " + path.filename().string() + " は、そのままでは読み込まれま" +
                       "せんでした。\n";
    // The count is zero when the findings concern the file as a whole, and a sentence about lines
    // would then be wrong.
    if (result.affectedLines > 0) {
        text += std::to_string(result.affectedLines) +
                " 行が読み込まれなかったか、内容を変えて読み込まれました。\n";
    } else {
        text += "ファイル全体にかかわる指摘があります。\n";
    }
    text += "一覧は vornex-cli check --kind " + kindName + " " + path.filename().string() +
            " で確かめられます。\n";
    return text;
}
