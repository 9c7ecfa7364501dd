// What the reports need of a call, taken from its record once when it is archived: the day as a
// number, the call's second of the day, answered or not, ring and talk seconds, called party and
// telephone group. Also the date arithmetic of the reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "callhistory/call_history_record.h"

struct CallFacts {
    int day = 0;              // YYYYMMDD; 0 when the call date is not a date
    int second = -1;          // seconds after midnight of the call time; -1 when not a time
    bool answered = false;    // the answered flag
    int ringSeconds = -1;     // call time to the end of ringing (over midnight too); -1 unknown
    int talkSeconds = -1;     // the talk time; -1 unknown
    int group = 0;            // telephone group number 0-15
    std::string calledParty;  // CP932 bytes
};

CallFacts CallFactsOf(const CallHistoryRecord& record);

// "YYYY/MM/DD" (the records' form) or "YYYY-MM-DD" as YYYYMMDD, for a real calendar date.
std::optional<int> ParseCallDay(std::string_view text);
// "HH:MM:SS" (hours 0-23) as seconds after midnight.
std::optional<int> ParseTimeOfDay(std::string_view text);
// A duration "H:MM:SS", "MM:SS" or "SS" in seconds.
std::optional<int> ParseDuration(std::string_view text);

// Days since 1970-01-01 of a YYYYMMDD day, and back.
long DaySerial(int day);
int DayFromSerial(long serial);
// 0 Monday ... 6 Sunday.
int Weekday(int day);
// "YYYY-MM-DD".
std::string DayText(int day);
