// A point in time as a day number (1 January 1800 = day 1; 0: no date) and the milliseconds of
// that day. The calendar counts every year divisible by 4 as a leap year; years 1800..2100.
#pragma once

#include <cstdint>

constexpr int32_t DT_FIRST_YEAR = 1800;
constexpr int32_t DT_LAST_YEAR = 2100;
constexpr int32_t DT_MS_PER_DAY = 86400000;

class DATETIME {
public:
    DATETIME();

    // false (and an error line in the default log) for a date outside the calendar.
    bool SetDate(int32_t day, int32_t month, int32_t year);
    // false (and an error line in the default log) for a time outside 0:0:0:0 .. 23:59:59:999.
    bool SetTime(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
    // The local calendar time of the computer, in whole seconds.
    void Now();
    // "hh:mm:ss:mmm" into buffer (at least 16 characters); returns buffer.
    char* FormatTime(char* buffer) const;

    int32_t days; // day number, 0: no date
    int32_t ms;   // milliseconds since midnight
};

// Days from 1 January 1800 to the end of the decade starting at 1800 + 10 * index (0..29).
int32_t DateTimeDecadeDays(int index);
