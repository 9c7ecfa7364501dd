/*
 * Turns the value names of the editor pages into strings fetched from the phone book, the
 * extensions, the call history or the interpreter. FetchValueList picks the source by the first
 * character and, for "m" names, the fourth. It returns a whole record's values; ValueIndexOf tells
 * which of them a name means, and ValueKeyOf gives the part shared by names of one record. A
 * source that cannot deliver returns empty strings with the list's flag set to true.
 */
#include "web/value_sources.h"

#include <cstdio>

#include "callhistory/call_history_table.h"
#include "callhistory/call_history_values.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter_entry.h"
#include "phonebook/edit_check.h"
#include "phonebook/extension_directory.h"
#include "phonebook/field_rules.h"
#include "phonebook/fixed_field.h"
#include "phonebook/speed_dial.h"
#include "web/field_names.h"

namespace {

// The callers pass the number of values a successful fetch is meant to give, so that an index
// taken from the name still finds an empty string.
ValueList Failed(std::size_t count) { return ValueList{std::vector<std::string>(count), true}; }

ValueList SpeedDialValues(std::string_view name) {
    ExchangeRecord record;
    if (!GetSpeedDial(SpeedDialSourceBank(), NumberAfterUnderscore(name, 4), record)) {
        return Failed(6);
    }
    // The order is what ValueIndexOf counts by: a name ending in "n4" gives index 3, the usage.
    // Changing the order would move values to other fields.
    return ValueList{
        {std::string(FieldText(record.PhoneNumber)), std::string(FieldText(record.Name)),
         std::string(FieldText(record.Reading)), std::string(FieldText(record.Usage)),
         std::string(FieldText(record.SpeedDialGroup)),
         std::string(1, static_cast<char>(record.TrunkGroup))},
        false};
}

ValueList ExtensionValues(std::string_view name) {
    ExchangeRecord record;
    if (!GetExtension(NumberAfterUnderscore(name, 3), record)) return Failed(3);
    return ValueList{{std::string(FieldText(record.PhoneNumber)),
                      std::string(FieldText(record.Name)), std::string(FieldText(record.Reading))},
                     false};
}

ValueList CallHistoryValueList(std::string_view name) {
    int number = NumberAfterUnderscore(name, 4);
    CallHistoryRecord record;
    // Names count calls from 1 and the table from 0, so 1 reads entry 0. The test for less than 1
    // comes before the cast, which would otherwise wrap -1 to 65535.
    if (number < 1 || !GetCallHistory(static_cast<std::uint16_t>(number - 1), record)) {
        return Failed(kCallHistoryItems);
    }
    auto values = CallHistoryValues(record);
    return ValueList{std::vector<std::string>(values.begin(), values.end()), false};
}

// m1 names: "*082NNN#" on the setting terminal; the value is the display line's first up to four
// characters, up to a "c".
ValueList CommandOneValue(std::string_view name) {
    // Checked before typing, so no keys reach the setting terminal when the command does not
    // exist.
    if (FindCommand("082", 3) == nullptr) return Failed(1);
    char keys[32];
    // A negative number would put a minus sign among the keys, so it is raised to 0. Number 7
    // types "*082007#".
    std::snprintf(keys, sizeof keys, "*082%03d#", std::max(0, NumberAfterUnderscore(name, 3)));
    std::optional<std::string> line = TypeKeys(kEntryTerminal, keys);
    if (!line) return Failed(1);
    std::string value = line->substr(0, 4);
    // "12c4" gives "12"; without a "c" all four characters stay.
    return ValueList{{value.substr(0, value.find('c'))}, false};
}

// h names: the command shown on the display terminal; its values follow the "=" up to a "-" or a
// "c", separated by commas.
ValueList CommandValues(std::string_view name) {
    std::string_view digits = CommandDigitsOfName(name);
    const CommandRow* command = FindCommand(digits.data(), static_cast<int>(digits.size()));
    // The item count comes from the command's row, so without a row the list has no values at all.
    if (command == nullptr) return Failed(0);
    const std::size_t items = static_cast<std::size_t>(CommandItemCount(command));
    std::optional<std::string> line = TypeKeys(kDisplayTerminal, KeySequenceOfName(name));
    // A missing line and a line without "=" both end as npos and share one failure path.
    std::size_t equals = line ? line->find('=') : std::string::npos;
    if (equals == std::string::npos) return Failed(items);
    std::string text = line->substr(equals + 1);
    text = text.substr(0, text.find_first_of("-c"));
    ValueList list;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        // After the last comma the length is npos minus start, which substr cuts to the rest of
        // the text. "1,,3" gives "1", "" and "3", and an empty text gives one empty value. The
        // list is as long as the display makes it, not as long as the item count.
        list.values.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

}  // namespace

// While a usage error stands, the offending entry is held in StagingBank and has not been copied
// to WorkingBank, so reading the staged bank lets the page show what was entered. With the
// duplicate check at 0 neither of the two is read.
PhoneBookBank& SpeedDialSourceBank() {
    if (DuplicateCheck == 0) return CommittedBank;
    return g_bUsageError ? StagingBank : WorkingBank;
}

// "m070_0000n3" gives "m070_0000"; a name without "n" is returned whole.
std::string_view ValueKeyOf(std::string_view name) { return name.substr(0, name.find('n')); }

ValueList FetchValueList(std::string_view name) {
    if (name.empty()) return ValueList{};
    // A name shorter than four characters gets a zero byte here, which matches none of the "m"
    // kinds and ends in one failed value.
    const char fourth = name.size() > 3 ? name[3] : '\0';
    switch (name[0]) {
        case 'm':
            if (fourth == '0') return SpeedDialValues(name);
            if (fourth == '2') return ExtensionValues(name);
            if (fourth == '3') return CallHistoryValueList(name);
            if (fourth == '1') return CommandOneValue(name);
            return Failed(1);
        case 'h':
            return CommandValues(name);
        case 'i':
            // The entries of the interpreter's image behind "i92" (three values) and "i14" (two)
            // have no store in this build: their values are empty.
            if (name.starts_with("i92")) return Failed(3);
            if (name.starts_with("i14")) return Failed(2);
            return ValueList{};
        default:
            return ValueList{};
    }
}

// Call-history names end in "n" and two digits, the others in "n" and one: "n12" gives 11 and "n3"
// gives 2. Without an "n" in that place the result is 0, the first value. A character that is no
// digit gives -1, and so does the number 0, so callers must test for a negative index.
int ValueIndexOf(std::string_view name) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
    const std::size_t size = name.size();
    if (name.starts_with("m") && size > 3 && name[3] == '3') {
        if (size < 3 || name[size - 3] != 'n') return 0;
        int tens = digit(name[size - 2]);
        int ones = digit(name[size - 1]);
        return tens < 0 || ones < 0 ? -1 : tens * 10 + ones - 1;
    }
    if (size < 2 || name[size - 2] != 'n') return 0;
    int value = digit(name[size - 1]);
    return value < 0 ? -1 : value - 1;
}
