/*
 * Turns the text fields of a call record into numbers that can be compared and counted, and does
 * the calendar arithmetic on them. The parsers check the form strictly and return nullopt for
 * anything else; CallFactsOf maps that to the "unknown" values 0 or -1, so a malformed field costs
 * one fact and not the whole call. Days travel as YYYYMMDD, which sorts correctly but cannot be
 * subtracted, so distances and weekdays go through DaySerial. The functions share no state and can
 * be called in any order.
 */
#include "callarchive/call_facts.h"

#include <cstdio>

#include "phonebook/fixed_field.h"

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

// The unsigned decimal number of exactly the text's digits (1 to 6 of them).
std::optional<int> Digits(std::string_view text) {
    // Six digits at most keep value far inside the range of int; signs and spaces are refused by
    // the digit check below.
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<int> ParseCallDay(std::string_view text) {
    // Both separators must be the same character, so "2024/05-01" is refused.
    if (text.size() != 10 || text[4] != text[7] || (text[4] != '/' && text[4] != '-')) {
        return std::nullopt;
    }
    const auto year = Digits(text.substr(0, 4));
    const auto month = Digits(text.substr(5, 2));
    const auto day = Digits(text.substr(8, 2));
    // The month is checked before DaysInMonth is called, because that function uses it as an array
    // index.
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > DaysInMonth(*year, *month)) {
        return std::nullopt;
    }
    return *year * 10000 + *month * 100 + *day;
}

std::optional<int> ParseTimeOfDay(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const auto h = Digits(text.substr(0, 2));
    const auto m = Digits(text.substr(3, 2));
    const auto s = Digits(text.substr(6, 2));
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

std::optional<int> ParseDuration(std::string_view text) {
    int total = 0;
    int parts = 0;
    while (true) {
        const std::size_t colon = text.find(':');
        const auto part = Digits(text.substr(0, colon));
        // Only the first part may exceed 59: "75" is 75 seconds and "90:00" is 5400, but "1:75" is
        // refused.
        if (!part || ++parts > 3 || (parts > 1 && *part > 59)) return std::nullopt;
        // Each further part moves the earlier ones up by a factor of 60: "1:02:03" runs through 1,
        // 62 and 3723.
        total = total * 60 + *part;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return total;
}

long DaySerial(int day) {
    // Days from civil date (proleptic Gregorian calendar), counted from 1970-01-01.
    long y = day / 10000;
    const long m = day / 100 % 100;
    const long d = day % 100;
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. 19700101 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and so
    // serial 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int DayFromSerial(long serial) {
    serial += 719468;
    const long era = (serial >= 0 ? serial : serial - 146096) / 146097;
    const long doe = serial - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0; 10 and 11 are January and February, which is why y gains
    // one for them below.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    return static_cast<int>(y * 10000 + m * 100 + d);
}

int Weekday(int day) {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    const long serial = DaySerial(day);
    // The remainder is negative for days before 1970, so 7 is added first: serial -1 gives (-1 + 7
    // + 3) % 7 = 2, a Wednesday.
    return static_cast<int>(((serial % 7) + 7 + 3) % 7);
}

std::string DayText(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day / 10000 % 10000, day / 100 % 100,
                  day % 100);
    return text;
}

CallFacts CallFactsOf(const CallHistoryRecord& record) {
    CallFacts facts;
    facts.day = ParseCallDay(FieldText(record.CallDate)).value_or(0);
    facts.second = ParseTimeOfDay(FieldText(record.CallTime)).value_or(-1);
    facts.answered = (record.ResultFlags & kAnsweredFlag) != 0;
    facts.group = record.ResultFlags & 0x0F;
    const auto ringEnd = ParseTimeOfDay(FieldText(record.RingEndTime));
    if (facts.second >= 0 && ringEnd) {
        // Adding a day before the remainder handles ringing over midnight: 23:59:50 to 00:00:10 is
        // 10 - 86390 + 86400 = 20 seconds.
        facts.ringSeconds = (*ringEnd - facts.second + kSecondsPerDay) % kSecondsPerDay;
    }
    facts.talkSeconds = ParseDuration(FieldText(record.TalkTime)).value_or(-1);
    facts.calledParty = std::string(FieldText(record.CalledParty));
    return facts;
}
