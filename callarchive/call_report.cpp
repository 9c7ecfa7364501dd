/*
 * Groups call facts into report rows and writes the rows as a table, CSV or JSON. BuildCallReport
 * gives each call to the Tally of its group through Count, and Finish then turns the collected
 * ring times into percentiles. Day, hour and weekday groups are known beforehand and use a vector
 * indexed by position, so rows without calls appear; called parties and telephone groups use a map
 * that grows with the calls found. Row keys stay in CP932 until FormatCallReport converts them to
 * UTF-8.
 */
#include "callarchive/call_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/text_encoding.h"

namespace {

constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// A row under construction, with the single ring times that the percentiles need and the finished
// row does not keep.
struct Tally {
    CallReportRow row;
    std::vector<int> rings;
};

void Count(Tally& tally, const CallFacts& call) {
    ++tally.row.calls;
    if (call.answered) {
        ++tally.row.answered;
    } else {
        ++tally.row.missed;
    }
    // Missed calls count here too, so the ring percentiles cover answered and missed calls alike;
    // unknown times (-1) are left out.
    if (call.ringSeconds >= 0) tally.rings.push_back(call.ringSeconds);
    if (call.talkSeconds > 0) tally.row.talkTotal += call.talkSeconds;
}

// Nearest rank: the value at rank ceil(p * n) of the sorted values.
int NearestRank(const std::vector<int>& sorted, int percent) {
    if (sorted.empty()) return -1;
    const std::size_t n = sorted.size();
    // Adding 99 rounds the division up in whole numbers: 4 values at 50 % give 299 / 100 = rank 2,
    // and 10 values at 90 % give 999 / 100 = rank 9.
    std::size_t rank = (n * static_cast<std::size_t>(percent) + 99) / 100;
    // Rank 0 can only come from percent 0; without this, rank - 1 would wrap around.
    if (rank < 1) rank = 1;
    return sorted[rank - 1];
}

// Call it after the last Count of the tally and after the key is set: it returns a copy of the
// row, so later changes to the tally do not reach the report.
CallReportRow Finish(Tally& tally) {
    std::sort(tally.rings.begin(), tally.rings.end());
    tally.row.ringMedian = NearestRank(tally.rings, 50);
    tally.row.ringP90 = NearestRank(tally.rings, 90);
    return tally.row;
}

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// JSON string of UTF-8 text.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            // Bytes from 0x80 up pass through unchanged, since JSON allows UTF-8 text unescaped.
            out.push_back(c);
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// A CSV field of UTF-8 text: quoted when it holds a comma, quote or line end.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        // A quote inside a quoted field is written twice: a"b becomes "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// An unknown time becomes an empty CSV field or table cell, not a -1 that a reader could take for
// a measurement.
std::string SecondsText(int seconds) {
    return seconds < 0 ? std::string() : std::to_string(seconds);
}

}  // namespace

std::optional<CallReportGrouping> ParseCallReportGrouping(std::string_view word) {
    if (word == "day") return CallReportGrouping::Day;
    if (word == "hour") return CallReportGrouping::Hour;
    if (word == "weekday") return CallReportGrouping::Weekday;
    if (word == "called") return CallReportGrouping::Called;
    if (word == "group") return CallReportGrouping::Group;
    return std::nullopt;
}

const char* CallReportKeyName(CallReportGrouping grouping) {
    switch (grouping) {
        case CallReportGrouping::Day:
            return "day";
        case CallReportGrouping::Hour:
            return "hour";
        case CallReportGrouping::Weekday:
            return "weekday";
        case CallReportGrouping::Called:
            return "called";
        case CallReportGrouping::Group:
            return "group";
    }
    return "day";
}

std::vector<CallReportRow> BuildCallReport(const std::vector<CallFacts>& facts,
                                           CallReportGrouping grouping, int fromDay, int toDay) {
    std::vector<CallReportRow> rows;
    if (grouping == CallReportGrouping::Day) {
        const long first = DaySerial(fromDay);
        const long last = DaySerial(toDay);
        // last - first is one less than the number of days, so a range of exactly
        // kMaxCallReportDays still gets its rows.
        if (last < first || last - first >= kMaxCallReportDays) return rows;
        std::vector<Tally> tallies(static_cast<std::size_t>(last - first + 1));
        for (const CallFacts& call : facts) {
            if (call.day < fromDay || call.day > toDay) continue;
            // The index is the distance in days from first: for a range from 20240228, a call on
            // 20240301 goes to index 2. fromDay and toDay must be real dates, because DaySerial is
            // sure to rise with YYYYMMDD only for those.
            Count(tallies[static_cast<std::size_t>(DaySerial(call.day) - first)], call);
        }
        rows.reserve(tallies.size());
        for (std::size_t i = 0; i < tallies.size(); ++i) {
            tallies[i].row.key = DayText(DayFromSerial(first + static_cast<long>(i)));
            rows.push_back(Finish(tallies[i]));
        }
        return rows;
    }
    if (grouping == CallReportGrouping::Hour || grouping == CallReportGrouping::Weekday) {
        const bool hours = grouping == CallReportGrouping::Hour;
        std::vector<Tally> tallies(hours ? 24 : 7);
        for (const CallFacts& call : facts) {
            if (call.day < fromDay || call.day > toDay) continue;
            // A call without a readable time belongs to no hour. It still counts in the other
            // groupings, so the hour rows can add up to fewer calls.
            if (hours && call.second < 0) continue;
            // Second 49500 (13:45:00) goes to index 13; weekdays use 0 for Monday, the order of
            // kWeekdays.
            Count(tallies[static_cast<std::size_t>(hours ? call.second / 3600 : Weekday(call.day))],
                  call);
        }
        for (std::size_t i = 0; i < tallies.size(); ++i) {
            tallies[i].row.key = hours ? TwoDigits(static_cast<int>(i)) : kWeekdays[i];
            rows.push_back(Finish(tallies[i]));
        }
        return rows;
    }
    const bool called = grouping == CallReportGrouping::Called;
    std::map<std::string, Tally> tallies;
    for (const CallFacts& call : facts) {
        if (call.day < fromDay || call.day > toDay) continue;
        // Calls with an empty called party share one row with an empty key. Group numbers get two
        // digits so that the map's text order is also their numeric order.
        Count(tallies[called ? call.calledParty : TwoDigits(call.group)], call);
    }
    for (auto& [key, tally] : tallies) {
        tally.row.key = key;
        rows.push_back(Finish(tally));
    }
    // The sort must be stable: rows with equally many calls keep the map's key order, which makes
    // the output repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const CallReportRow& a, const CallReportRow& b) {
        return a.calls > b.calls;
    });
    return rows;
}

std::string MissedRateText(const CallReportRow& row) {
    char text[16];
    // The cast prevents an integer division, which would give 0 for any row with at least one
    // answered call; 3 missed of 8 calls give "0.375".
    std::snprintf(text, sizeof text, "%.3f",
                  row.calls == 0 ? 0.0 : static_cast<double>(row.missed) / row.calls);
    return text;
}

std::optional<CallReportFormat> ParseCallReportFormat(std::string_view word) {
    if (word == "text") return CallReportFormat::Text;
    if (word == "csv") return CallReportFormat::Csv;
    if (word == "json") return CallReportFormat::Json;
    return std::nullopt;
}

std::string FormatCallReport(const std::vector<CallReportRow>& rows, CallReportGrouping grouping,
                             CallReportFormat format) {
    const std::string keyName = CallReportKeyName(grouping);
    std::string out;
    if (format == CallReportFormat::Json) {
        out += '[';
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const CallReportRow& r = rows[i];
            out += i == 0 ? "\n  {" : ",\n  {";
            out += JsonString(keyName);
            out += ": ";
            out += JsonString(Cp932ToUtf8Lossy(r.key));
            // These values go out without quotes or escaping, so each must already be a JSON
            // number or null.
            const std::pair<const char*, std::string> values[] = {
                {"calls", std::to_string(r.calls)},
                {"answered", std::to_string(r.answered)},
                {"missed", std::to_string(r.missed)},
                {"missed_rate", MissedRateText(r)},
                {"ring_median_s", r.ringMedian < 0 ? "null" : std::to_string(r.ringMedian)},
                {"ring_p90_s", r.ringP90 < 0 ? "null" : std::to_string(r.ringP90)},
                {"talk_total_s", std::to_string(r.talkTotal)},
            };
            for (const auto& [name, value] : values) {
                out += ", \"";
                out += name;
                out += "\": ";
                out += value;
            }
            out += "}";
        }
        // Without rows the opening bracket is closed at once, giving "[]".
        out += rows.empty() ? "]\n" : "\n]\n";
        return out;
    }
    if (format == CallReportFormat::Csv) {
        out = keyName;
        out += ",calls,answered,missed,missed_rate,ring_median_s,ring_p90_s,talk_total_s\r\n";
        for (const CallReportRow& r : rows) {
            out += CsvField(Cp932ToUtf8Lossy(r.key));
            for (const std::string& value :
                 {std::to_string(r.calls), std::to_string(r.answered), std::to_string(r.missed),
                  MissedRateText(r), SecondsText(r.ringMedian), SecondsText(r.ringP90),
                  std::to_string(r.talkTotal)}) {
                out += ',';
                out += value;
            }
            out += "\r\n";
        }
        return out;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%-12s %7s %8s %7s %7s %9s %7s %9s\n", keyName.c_str(),
                  "calls", "answered", "missed", "missed%", "ring-med", "ring-90", "talk-s");
    out = line;
    for (const CallReportRow& r : rows) {
        const std::string key = Cp932ToUtf8Lossy(r.key);
        // A percentage here, unlike the share from 0 to 1 in CSV and JSON: 1 missed of 3 calls
        // shows as 33.3%.
        const double rate = r.calls == 0 ? 0.0 : 100.0 * r.missed / r.calls;
        // The key is kept out of this fixed-size buffer and appended directly, so a long name is
        // not cut off.
        std::snprintf(line, sizeof line, " %7d %8d %7d %6.1f%% %9s %7s %9lld\n", r.calls,
                      r.answered, r.missed, rate, SecondsText(r.ringMedian).c_str(),
                      SecondsText(r.ringP90).c_str(), r.talkTotal);
        out += key;
        // Pad by characters, not bytes, so that Japanese names keep the columns in line.
        std::size_t width = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: a key of two
        // three-byte characters has width 2 and gets 10 spaces.
        for (const char c : key) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // 12 is the width of the key column in the title line above, and the two must change
        // together. A longer key is written in full and shifts its row to the right.
        if (width < 12) out.append(12 - width, ' ');
        out += line;
    }
    return out;
}
