// The two parses of record-file text (the part after the header record): every line is put
// into CommittedBank through the put operations and their field rules. Both give the number of
// lines stored, so that a file that holds no table can be told from one that does. The pieces of
// a parse are public too, so that a file can be checked line by line as the parse would take it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "phonebook/phone_book_bank.h"

// A table line as a parse takes it: the speed-dial number or extension position it stores, and
// the record it puts there.
struct ParsedRecordLine {
    int number = 0;
    ExchangeRecord record;
};

// Lines an extension parse looks at after the column line.
constexpr int kMaxExtensionLines = 278;

// Speed-dial text: a column line, then lines "number,phone,name,reading,usage,group,trunk" in
// any order. Nothing is stored unless the first data line begins with "0," or "000".
// With mainUnitMode 1 names are taken as they are and the trunk group is the line's last
// character; with 0 a name is not cut inside a double-byte character and the trunk group is the
// seventh field when that is one character.
// The text replaces the entries it has lines for: they are emptied before the first put, and
// the usage lists are rebuilt from the bank, so that no entry is refused for a list place held
// by data this text replaces (a 31st member of a list within the text is still refused).
int ParseSpeedDialText(std::string_view text, int mainUnitMode);
// The store half of that parse, for lines taken elsewhere (a load's checked pass): empties the
// entries, rebuilds the usage lists and puts the lines in order. The number of lines.
int StoreSpeedDialLines(const std::vector<ParsedRecordLine>& lines);

// Extension text: a column line, then at most 278 lines "position,number,name,reading". Lines
// for positions 121-299 store nothing and are not counted; a text whose column line is that of
// a speed-dial table stores nothing.
int ParseExtensionText(std::string_view text);
// The store half of that parse: puts the lines in order. The number of lines stored.
int StoreExtensionLines(const std::vector<ParsedRecordLine>& lines);
// True when the column line of a text is that of a speed-dial table.
bool IsSpeedDialColumnLine(std::string_view line);

// The line at `pos` without its CR LF (a lone CR is data), cut to 5,000 characters; `pos` moves
// past the CR LF.
std::string_view NextRecordLine(std::string_view text, std::size_t& pos);

// True when the text after the column line may start a speed-dial table ("0," or "000").
bool StartsSpeedDialData(std::string_view rest);

// The comma-separated fields of a line; the parses look at no more than the first eight.
struct RecordLineFields {
    std::array<std::string_view, 8> Field{};
    std::size_t Count = 0;

    explicit RecordLineFields(std::string_view line);

    // The field cut to its width; empty when the line has no such field.
    std::string_view Get(std::size_t index, std::size_t width) const {
        return index < Count ? Field[index].substr(0, width) : std::string_view();
    }
};

// The number of a speed-dial line and the record the parse puts for it. False for a line
// without a leading digit (skipped by the parse).
bool SpeedDialLineRecord(std::string_view line, int mainUnitMode, int& number,
                         ExchangeRecord& record);

// The position of an extension line and the record the parse puts for it. False for a line
// without a leading digit.
bool ExtensionLineRecord(std::string_view line, int& position, ExchangeRecord& record);
