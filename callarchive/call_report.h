// The report rows of the archive's calls: per day, hour, weekday, called party or telephone
// group, the calls, answered, missed (answered flag not set), missed rate, ring time (median and
// 90th percentile) and talk time total; and their text, CSV and JSON forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "callarchive/call_facts.h"

// Reports by day cover at most this many days (a century), one row each.
constexpr long kMaxCallReportDays = 36600;

enum class CallReportGrouping { Day, Hour, Weekday, Called, Group };

struct CallReportRow {
    std::string key;  // "YYYY-MM-DD", "00"-"23", "Mon"-"Sun", the called party (CP932), "01"-"15"
    int calls = 0;
    int answered = 0;
    int missed = 0;
    int ringMedian = -1;  // seconds; -1 when no call of the row has a ring time
    int ringP90 = -1;
    long long talkTotal = 0;  // seconds of the calls with a talk time
};

// "day", "hour", "weekday", "called", "group"; nullopt for another word.
std::optional<CallReportGrouping> ParseCallReportGrouping(std::string_view word);
const char* CallReportKeyName(CallReportGrouping grouping);

// The rows of the calls from fromDay to toDay (YYYYMMDD, both included). Day, hour and weekday
// rows cover the whole range (every day, all 24 hours, the seven weekdays from Monday), also
// those without calls (no rows for a range longer than kMaxCallReportDays); called-party and group
// rows only those with calls, the most calls first. Percentiles are nearest-rank: the smallest ring
// time that at least half (90 %) of the row's timed calls do not exceed.
std::vector<CallReportRow> BuildCallReport(const std::vector<CallFacts>& facts,
                                           CallReportGrouping grouping, int fromDay, int toDay);

// The missed share of the calls, "0.000" to "1.000" (0 without calls).
std::string MissedRateText(const CallReportRow& row);

enum class CallReportFormat { Text, Csv, Json };
std::optional<CallReportFormat> ParseCallReportFormat(std::string_view word);

// The rows as UTF-8: an aligned table with a title line, CSV with a column line (CR LF line
// ends), or a JSON array of objects with the grouping's key and calls, answered, missed,
// missed_rate, ring_median_s, ring_p90_s (null without ring times), talk_total_s.
std::string FormatCallReport(const std::vector<CallReportRow>& rows, CallReportGrouping grouping,
                             CallReportFormat format);
