/*
 * Converts between one comma-separated line and a CallHistoryRecord. Parsing walks the commas and
 * gives each finished column to TakeColumn, which fills a text field or puts bits into one of the
 * two packed bytes; ParseCallHistoryLine then stores the result in the global table. In the other
 * direction CallHistoryCsvColumns unpacks those bytes into text and JoinCallHistoryColumns strings
 * the columns together. The column numbers in both directions have to agree, or a saved file would
 * load into the wrong fields.
 */
#include "callhistory/call_history_line.h"

#include <cstdint>
#include <cstdio>

#include "callhistory/call_history_table.h"

namespace {

// The value atoi gives: leading white space, an optional sign, decimal digits; no digits gives
// 0. Overlong digit runs wrap instead of overflowing.
std::int32_t DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    // The sign is applied while the value is still unsigned, which avoids signed overflow; "-1"
    // becomes 0xFFFFFFFF and then -1.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::uint8_t LowByte(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFFu); }

// Needs a zeroed record and columns in rising order. Columns 6 and 8 assign a packed byte and
// columns 11 and 14 add to it with OR, so the reverse order would wipe what was added.
void TakeColumn(CallHistoryRecord& r, std::size_t column, std::string_view text) {
    std::uint32_t value = static_cast<std::uint32_t>(DecimalValue(text));
    switch (column) {
        case 0:
            // Only the first five characters count, blanks and sign included: "123456" is read as
            // 12345.
            r.ItemNo = static_cast<std::uint16_t>(DecimalValue(text.substr(0, 5)));
            break;
        case 1:
            SetTerminatedFieldText(r.CallDate, text);
            break;
        case 2:
            SetTerminatedFieldText(r.CallTime, text);
            break;
        case 3:
            SetTerminatedFieldText(r.RingEndTime, text);
            break;
        case 4:
            SetTerminatedFieldText(r.CallerExtension, text);
            break;
        case 5:
            SetTerminatedFieldText(r.CallerName, text);
            break;
        case 6:
            r.PartyTypes = LowByte(value);
            break;
        case 7:
            SetTerminatedFieldText(r.CalledParty, text);
            break;
        case 8:
            // The shift moves the lowest bit to bit 7 and the rest out of the byte: 1 gives 0x80,
            // 2 gives 0 and 3 gives 0x80 again.
            r.ResultFlags = LowByte(value << 7);
            break;
        case 9:
            SetTerminatedFieldText(r.CallbackParty, text);
            break;
        case 10:
            SetTerminatedFieldText(r.AnsweringParty, text);
            break;
        case 11:
            // Caller type 2 and answerer type 1 make 0x12, which CallHistoryCsvColumns splits back
            // into 2 and 1.
            r.PartyTypes |= LowByte(value << 4);
            break;
        case 12:
            SetTerminatedFieldText(r.EndTime, text);
            break;
        case 13:
            SetTerminatedFieldText(r.TalkTime, text);
            break;
        case 14:
            // An answered call of group 5 becomes 0x80 | 0x05 = 0x85.
            r.ResultFlags |= LowByte(value);
            break;
        default:
            break;
    }
}

}  // namespace

CallHistoryRecord ParseCallHistoryRecord(std::string_view line) {
    // Without a zero byte find returns npos, and substr then keeps the whole line.
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    line = line.substr(0, kCallHistoryLineMax);

    // Zeroed, so that columns a short line lacks stay empty or 0.
    CallHistoryRecord record{};
    std::size_t start = 0;
    std::size_t column = 0;
    // Looking for a comma byte by byte suits CP932, since the second byte of a double-byte
    // character is 0x40 or higher and a comma is 0x2C. In "7,2024/01/02" the comma ends column 0
    // and sets item number 7; the date has no comma after it and is not taken.
    for (std::size_t i = 0; i < line.size() && column < kCallHistoryColumns - 1; ++i) {
        if (line[i] != ',') continue;
        TakeColumn(record, column, line.substr(start, i - start));
        if (column == kCallHistoryColumns - 2) {
            // The reason code: up to two characters after the comma that ends column 14. A comma
            // ends it early, since no stored value holds a comma.
            std::string_view rest = line.substr(i + 1);
            SetTerminatedFieldText(record.ReasonCode, rest.substr(0, rest.find(',')));
        }
        ++column;
        start = i + 1;
    }
    return record;
}

bool ParseCallHistoryLine(std::string_view line) {
    CallHistoryRecord record = ParseCallHistoryRecord(line);
    // Item 1 goes to slot 0 and item 1000 to slot 999. Item 0 wraps to 65535, which PutCallHistory
    // refuses. A later line with the same item number replaces the earlier record.
    return PutCallHistory(static_cast<std::uint16_t>(record.ItemNo - 1), record);
}

std::array<std::string, kCallHistoryColumns> CallHistoryCsvColumns(const CallHistoryRecord& r) {
    // A zeroed record would otherwise show "0" as its caller type and as its answer.
    const bool hasDate = !FieldText(r.CallDate).empty();
    const bool answered = (r.ResultFlags & kAnsweredFlag) != 0;
    const int group = r.ResultFlags & 0x0F;
    char groupText[8] = "";
    // The group is at most 15, so two digits and the zero byte fit easily.
    if (group != 0) std::snprintf(groupText, sizeof groupText, "%02d", group);
    return {
        std::to_string(r.ItemNo),
        std::string(FieldText(r.CallDate)),
        std::string(FieldText(r.CallTime)),
        std::string(FieldText(r.RingEndTime)),
        std::string(FieldText(r.CallerExtension)),
        std::string(FieldText(r.CallerName)),
        hasDate ? std::to_string(r.PartyTypes & 0x0F) : std::string(),
        std::string(FieldText(r.CalledParty)),
        hasDate ? std::string(answered ? "1" : "0") : std::string(),
        std::string(FieldText(r.CallbackParty)),
        std::string(FieldText(r.AnsweringParty)),
        answered ? std::to_string(r.PartyTypes >> 4) : std::string(),
        std::string(FieldText(r.EndTime)),
        std::string(FieldText(r.TalkTime)),
        std::string(groupText),
        std::string(FieldText(r.ReasonCode)),
    };
}

std::string JoinCallHistoryColumns(const CallHistoryRecord& record, char separator) {
    std::string line;
    const auto columns = CallHistoryCsvColumns(record);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += separator;
        line += columns[i];
    }
    return line;
}
