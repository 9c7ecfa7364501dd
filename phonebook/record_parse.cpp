#include "phonebook/record_parse.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "phonebook/column_lines.h"
#include "phonebook/dial_code.h"
#include "phonebook/extension_directory.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"
#include "phonebook/usage_group_list.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::size_t kMaxLineLength = 5000;

}  // namespace

std::string_view NextRecordLine(std::string_view text, std::size_t& pos) {
    // A byte loop: the lines are short, and a library search per line costs more than the line.
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t end = pos;
    while (end < size && !(data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')) ++end;
    const std::size_t next = end < size ? end + 2 : size;
    std::string_view line = text.substr(pos, std::min(end - pos, kMaxLineLength));
    pos = next;
    return line;
}

RecordLineFields::RecordLineFields(std::string_view line) {
    // One pass over the bytes; the lines are short, so no library search per field.
    const char* const data = line.data();
    const std::size_t size = line.size();
    std::size_t start = 0;
    for (std::size_t i = 0;; ++i) {
        if (i < size && data[i] != ',') continue;
        Field[Count++] = std::string_view(data + start, i - start);
        if (i == size || Count == Field.size()) break;
        start = i + 1;
    }
}

bool StartsSpeedDialData(std::string_view rest) {
    return rest.size() >= 2 && rest[0] == '0' &&
           (rest[1] == ',' || (rest.size() >= 3 && rest[1] == '0' && rest[2] == '0'));
}

namespace {

char TrunkCharacter(std::string_view line, const RecordLineFields& fields, int mainUnitMode) {
    if (mainUnitMode == 1) {
        if (line.size() >= 2 && line.back() == ',') return line[line.size() - 2];
        return line.back();
    }
    // The seventh field counts when it is one character, or one followed by a blank.
    std::string_view trunk = fields.Get(6, std::string_view::npos);
    if (!trunk.empty() && (trunk.size() == 1 || trunk[1] == ' ')) return trunk[0];
    return '0';
}

// Usage of an entry with a phone number: 1, 2 or 101-120; anything else becomes "1".
std::string_view FileUsage(std::string_view usage) {
    int value = UsageValue(usage);
    if (value == 2) return "2";
    if (value >= 101 && value <= 120) return usage;
    return "1";
}

}  // namespace

bool SpeedDialLineRecord(std::string_view line, int mainUnitMode, int& number,
                         ExchangeRecord& record) {
    number = LeadingNumber(line, 4);
    if (number < 0) return false;
    RecordLineFields fields(line);
    std::string_view phone = fields.Get(1, 24);
    std::string_view name = fields.Get(2, 20);
    if (mainUnitMode == 0) name = name.substr(0, SjisCutLength(name, 20));
    std::string reading = FilterFileReading(fields.Get(3, 20));
    std::string_view usage = fields.Get(4, 3);
    char trunk = TrunkCharacter(line, fields, mainUnitMode);

    record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, phone);
    SetFieldText(record.Name, name);
    SetFieldText(record.Reading, reading);
    if (!phone.empty() || !name.empty() || !reading.empty()) {
        SetFieldText(record.Usage, phone.empty() ? usage : FileUsage(usage));
        int group = LeadingNumber(fields.Get(5, 2));
        if (group < 1 || group > 15) group = 1;
        const char groupText[2] = {static_cast<char>('0' + group / 10),
                                   static_cast<char>('0' + group % 10)};
        SetFieldText(record.SpeedDialGroup, std::string_view(groupText, 2));
        record.TrunkGroup = trunk >= '0' && trunk <= '9' ? static_cast<unsigned char>(trunk - '0')
                                                         : static_cast<unsigned char>(7);
    }
    return true;
}

bool ExtensionLineRecord(std::string_view line, int& position, ExchangeRecord& record) {
    position = LeadingNumber(line, 4);
    if (position < 0) return false;
    RecordLineFields fields(line);
    std::string number;
    for (char c : fields.Get(1, std::string_view::npos)) {
        if (DialCodeOf(c) > 0 && number.size() < 24) number += c;
    }
    std::string_view name = fields.Get(2, 20);
    name = name.substr(0, SjisCutLength(name, 10));
    record = ExchangeRecord::Empty();
    SetFieldText(record.PhoneNumber, number);
    SetFieldText(record.Name, name);
    SetFieldText(record.Reading, FilterFileReading(fields.Get(3, 20)));
    return true;
}

int ParseSpeedDialText(std::string_view text, int mainUnitMode) {
    std::size_t pos = 0;
    NextRecordLine(text, pos);  // the column line
    if (!StartsSpeedDialData(text.substr(std::min(pos, text.size())))) return 0;
    // The lines are taken until the one for number 9999, a line beginning with a blank or the
    // end of the text; lines that begin with no number are skipped.
    std::vector<ParsedRecordLine> lines;
    lines.reserve(kSpeedDialCount);
    int expected = 0;
    while (expected < kSpeedDialCount && pos < text.size() && text[pos] != ' ') {
        ParsedRecordLine parsed;
        if (!SpeedDialLineRecord(NextRecordLine(text, pos), mainUnitMode, parsed.number,
                                 parsed.record)) {
            continue;
        }
        expected = parsed.number + 1;
        lines.push_back(parsed);
    }
    return StoreSpeedDialLines(lines);
}

int StoreSpeedDialLines(const std::vector<ParsedRecordLine>& lines) {
    // The entries the text has lines for are emptied first, and the usage lists rebuilt from
    // what stays, so that no entry is refused for a list place held by data being replaced.
    for (const ParsedRecordLine& parsed : lines) {
        CommittedBank.SpeedDial[static_cast<std::size_t>(parsed.number)] = SpeedDialEntry{};
    }
    RebuildUsageGroupList(CommittedBank);
    for (const ParsedRecordLine& parsed : lines) PutSpeedDial(parsed.number, parsed.record);
    return static_cast<int>(lines.size());
}

bool IsSpeedDialColumnLine(std::string_view line) {
    static const std::string speedDialColumns = Utf8ToCp932Lossy(kSpeedDialColumnLine);
    return line == speedDialColumns;
}

int ParseExtensionText(std::string_view text) {
    // A speed-dial table is no extension directory, although its lines 0101-0120 and 0301-0312
    // would read as extension positions.
    std::size_t pos = 0;
    if (IsSpeedDialColumnLine(NextRecordLine(text, pos))) return 0;
    std::vector<ParsedRecordLine> lines;
    for (int count = 0; count < kMaxExtensionLines && pos < text.size(); ++count) {
        ParsedRecordLine parsed;
        if (ExtensionLineRecord(NextRecordLine(text, pos), parsed.number, parsed.record)) {
            lines.push_back(parsed);
        }
    }
    return StoreExtensionLines(lines);
}

int StoreExtensionLines(const std::vector<ParsedRecordLine>& lines) {
    int stored = 0;
    for (const ParsedRecordLine& parsed : lines) {
        if (PutExtension(parsed.number, parsed.record)) ++stored;
    }
    return stored;
}
