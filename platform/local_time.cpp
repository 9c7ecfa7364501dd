/*
 * Splits one reading of the system time, so all fields belong to the same second; tm counts years
 * from 1900 and months from 0, hence the offsets.
 */
#include "platform/local_time.h"

#include <ctime>

LocalTime CurrentLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}
