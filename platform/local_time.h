// Calendar time in the local time zone, as the tool stamps it into file headers.
#pragma once

struct LocalTime {
    int year = 0;    // four digits
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-60
};

// The current local time of this computer.
LocalTime CurrentLocalTime();
