// The call-history line shared by the main unit's naityaklog.txt and the call-history CSV files:
// 16 comma-separated columns, no quoting.
//
//   0 item number, 1 call date, 2 call time, 3 ring end time, 4 caller extension, 5 caller name,
//   6 caller type, 7 called party, 8 answered (only the lowest bit counts), 9 call-back caller,
//   10 answering party, 11 answerer type, 12 end time, 13 talk time, 14 telephone group number,
//   15 reason code
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "callhistory/call_history_record.h"

constexpr std::size_t kCallHistoryColumns = 16;
// Longest line taken; the rest of a longer line is ignored.
constexpr std::size_t kCallHistoryLineMax = 4999;

// The record a line describes. Columns 0 to 14 count only when a comma ends them; column 15 is
// the (at most) two characters after the comma that ends column 14. A trailing CR or LF is not
// part of the line, and neither is anything after a zero byte.
CallHistoryRecord ParseCallHistoryRecord(std::string_view line);

// Parses the line and stores the record in slot ItemNo - 1 (as a 16-bit index, so item number 0
// and numbers above 1000 are dropped). True when stored.
bool ParseCallHistoryLine(std::string_view line);

// The 16 columns the CSV save writes for a record: the text fields as stored, and the derived
// columns (caller type and answered only with a call date; answerer type only when answered;
// group number as two digits, empty when 0).
std::array<std::string, kCallHistoryColumns> CallHistoryCsvColumns(const CallHistoryRecord& record);
// The record's columns joined by the separator (',' in the CSV file, TAB in vornex-cli's dump),
// without a line end.
std::string JoinCallHistoryColumns(const CallHistoryRecord& record, char separator);
