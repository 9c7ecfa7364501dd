/*
 * Builds each table as one string, reading record after record into a single reused ExchangeRecord
 * and passing its fields to AppendLine. Speed-dial numbers without an entry are left out, while
 * extension positions are written even when their fields are empty.
 */
#include "cli/phone_book_dump.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "cli/terminal_field.h"
#include "phonebook/extension_directory.h"
#include "phonebook/fixed_field.h"
#include "phonebook/phone_book_bank.h"
#include "phonebook/speed_dial.h"

namespace {

// The TAB goes between fields, not after the last, and TerminalField blanks a TAB inside a name,
// so the column count stays fixed.
void AppendLine(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += '\t';
        out += TerminalField(field);
        first = false;
    }
    out += '\n';
}

}  // namespace

std::string FormatSpeedDialDump() {
    std::string out;
    ExchangeRecord record;
    for (int number = 0; number < kSpeedDialCount; ++number) {
        GetSpeedDial(CommittedBank, number, record);
        // Usage, group and trunk group do not make an entry: a number with only those set is
        // skipped.
        if (FieldText(record.PhoneNumber).empty() && FieldText(record.Name).empty() &&
            FieldText(record.Reading).empty()) {
            continue;
        }
        char digits[12];
        std::snprintf(digits, sizeof digits, "%04d", number);
        // A single character with no terminator after it, hence the explicit length 1 below.
        const char trunk = static_cast<char>(record.TrunkGroup);
        AppendLine(out, {digits, FieldText(record.PhoneNumber), FieldText(record.Name),
                         FieldText(record.Reading), FieldText(record.Usage),
                         FieldText(record.SpeedDialGroup), std::string_view(&trunk, 1)});
    }
    return out;
}

std::string FormatExtensionDump() {
    std::string out;
    ExchangeRecord record;
    for (int position : ExtensionPositions()) {
        GetExtension(position, record);
        const std::string digits = std::to_string(position);
        AppendLine(out, {digits, FieldText(record.PhoneNumber), FieldText(record.Name),
                         FieldText(record.Reading)});
    }
    return out;
}
