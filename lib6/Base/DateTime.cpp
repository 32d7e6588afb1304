// Date and time of day, as used by the log for its creation time and line prefixes.
#include "Base/DateTime.h"

#include "Base/LogSys.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

constexpr int kDecades = 30;
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int32_t gDecadeDays[kDecades];
std::once_flag gDecadeInit;

bool IsLeap(int32_t year) {
    return year % 4 == 0;
}
int32_t YearDays(int32_t year) {
    return IsLeap(year) ? 366 : 365;
}

void FillDecadeTable() {
    std::call_once(gDecadeInit, [] {
        int32_t total = 0;
        for (int d = 0; d < kDecades; ++d) {
            for (int32_t y = DT_FIRST_YEAR + 10 * d; y < DT_FIRST_YEAR + 10 * (d + 1); ++y)
                total += YearDays(y);
            gDecadeDays[d] = total;
        }
    });
}

// The day number of a valid date: whole decades from the table, then year by year, then months.
int32_t DayNumber(int32_t day, int32_t month, int32_t year) {
    const int32_t decades = (year - DT_FIRST_YEAR) / 10;
    int32_t total = decades > 0 ? gDecadeDays[decades - 1] : 0;
    for (int32_t y = DT_FIRST_YEAR + 10 * decades; y < year; ++y)
        total += YearDays(y);
    for (int32_t m = 1; m < month; ++m)
        total += (m == 2 && IsLeap(year)) ? 29 : kMonthDays[m - 1];
    return total + day;
}

// The values are printed as the unsigned 32-bit numbers they were passed as.
unsigned long U(int32_t v) {
    return static_cast<unsigned long>(static_cast<uint32_t>(v));
}

bool DateError(int32_t day, int32_t month, int32_t year, const char* reason) {
    char text[200];
    std::snprintf(text, sizeof text, "Tried to encode invalid date %lu.%lu.%lu : %s", U(day), U(month),
                  U(year), reason);
    LogError("DT: \"%s\"", text);
    return false;
}

bool TimeError(int32_t ms, int32_t s, int32_t m, int32_t h, const char* reason) {
    char text[200];
    std::snprintf(text, sizeof text, "Tried to encode invalid time %lu:%lu:%lu:%lu : %s", U(ms), U(s), U(m),
                  U(h), reason);
    LogError("DT: \"%s\"", text);
    return false;
}

} // namespace

int32_t DateTimeDecadeDays(int index) {
    FillDecadeTable();
    return index >= 0 && index < kDecades ? gDecadeDays[index] : -1;
}

DATETIME::DATETIME() : days(0), ms(0) {
    FillDecadeTable();
}

bool DATETIME::SetDate(int32_t day, int32_t month, int32_t year) {
    if (year < DT_FIRST_YEAR) return DateError(day, month, year, "Year is smaller than DT_DAYS_SINCE.");
    if (year > DT_LAST_YEAR) return DateError(day, month, year, "Year is greater than DT_DAYS_UNTIL.");
    if (month < 1 || month > 12) return DateError(day, month, year, "Month is invalid.");
    if (day < 1 || day > 31) return DateError(day, month, year, "Day is invalid.");
    if (month == 2 && IsLeap(year) && day >= 30)
        return DateError(day, month, year, "Day number too big for given month (leap?).");
    if (!(month == 2 && IsLeap(year)) && day > kMonthDays[month - 1])
        return DateError(day, month, year, "Day number too big for given month.");

    days = DayNumber(day, month, year);
    return true;
}

bool DATETIME::SetTime(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
    if (milliseconds < 0 || milliseconds > 999)
        return TimeError(milliseconds, seconds, minutes, hours, "mSecs invalid.");
    if (seconds < 0 || seconds > 59)
        return TimeError(milliseconds, seconds, minutes, hours, "Seconds invalid.");
    if (minutes < 0 || minutes > 59)
        return TimeError(milliseconds, seconds, minutes, hours, "Minutes invalid.");
    if (hours < 0 || hours > 23) return TimeError(milliseconds, seconds, minutes, hours, "Hours invalid.");
    ms = milliseconds + seconds * 1000 + minutes * 60000 + hours * 3600000;
    return true;
}

void DATETIME::Now() {
    const time_t t = std::time(nullptr);
    tm local{};
    if (localtime_r(&t, &local) == nullptr) return;
    // No log line from here: the log itself takes the time for its prefixes. A year the
    // calendar cannot hold gives no date; a leap second counts as the minute's last second.
    const int32_t year = local.tm_year + 1900;
    days =
        year >= DT_FIRST_YEAR && year <= DT_LAST_YEAR ? DayNumber(local.tm_mday, local.tm_mon + 1, year) : 0;
    const int32_t sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    ms = sec * 1000 + local.tm_min * 60000 + local.tm_hour * 3600000;
}

char* DATETIME::FormatTime(char* buffer) const {
    long h = 0, m = 0, s = 0, milli = 0;
    if (ms >= 0) {
        h = ms / 3600000;
        m = (ms % 3600000) / 60000;
        s = (ms % 60000) / 1000;
        milli = ms % 1000;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%2.2ld:%2.2ld:%2.2ld:%3.3ld", h, m, s, milli);
    const size_t n = strnlen(text, 15); // at most "596:31:23:647" for any 32-bit value
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}
