/*
 * Tests DATETIME, which holds a date as a day number counted from 1 January 1800 and a time as
 * milliseconds since midnight. SetDate and SetTime check their input, and on a bad value they
 * return false, leave the field as it was and write one error to the default log. The fixture puts
 * a callback log in that place, so the tests can read the error text.
 */
#include "BaseTestUtil.h"

#include "Base/DateTime.h"
#include "Base/LogSys.h"

#include <string>
#include <vector>

using basetest::BaseTest;

namespace {

// The callback gets the text and nothing else, so the lines are collected in a global, which SetUp
// has to empty for each test.
std::vector<std::string> gLogged;
void Remember(const char* text) {
    gLogged.push_back(text);
}

// Failures go to the default log as errors; a callback log collects them.
class DateTimeTest : public BaseTest {
protected:
    void SetUp() override {
        BaseTest::SetUp();
        gLogged.clear();
        log_ = LogCreate(0, LOGOUT_CALLBACK, nullptr);
        LogSetCallback(log_, Remember);
        // Lets errors through and nothing else, so an empty list means that no error was logged.
        LogSetLevelMask(log_, LOG_ERROR);
        LogSetDefault(log_);
    }
    void TearDown() override {
        // The log goes before the base fixture is taken down; destroying the default log also
        // clears the default.
        LogDestroy(log_);
        BaseTest::TearDown();
    }
    LOG* log_ = nullptr;
};

TEST_F(DateTimeTest, DayNumbers) {
    const struct {
        int day, month, year, days;
    } cases[] = {
        {1, 1, 1800, 1},
        {1, 1, 1810, 3654},
        {1, 3, 1801, 426},
        {29, 2, 1900, 36585},
        {1, 3, 1804, 1522},
        {31, 12, 2099, 109575},
        {31, 12, 2100, 109575 + 366},
    };
    for (const auto& c : cases) {
        DATETIME dt;
        EXPECT_TRUE(dt.SetDate(c.day, c.month, c.year)) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(dt.days, c.days) << c.day << "." << c.month << "." << c.year;
    }
    EXPECT_TRUE(gLogged.empty());
    // The decade figures are running totals: index 0 covers 1800 to 1809, ten years with three
    // leap days, and index 29 reaches the end of 2099.
    EXPECT_EQ(DateTimeDecadeDays(0), 3653);
    EXPECT_EQ(DateTimeDecadeDays(29), 109575);
}

// Year, month and day are checked in that order and the first failure ends the check, so
// 40.13.2000 is reported for its month. Numbers are printed unsigned, which turns -1 into
// 4294967295.
TEST_F(DateTimeTest, InvalidDatesAreLoggedAndRejected) {
    const struct {
        int day, month, year;
        const char* text;
    } cases[] = {
        {1, 1, 1799, "1.1.1799 : Year is smaller than DT_DAYS_SINCE."},
        {1, 1, 2101, "1.1.2101 : Year is greater than DT_DAYS_UNTIL."},
        {40, 13, 2000, "40.13.2000 : Month is invalid."},
        {0, 5, 2000, "0.5.2000 : Day is invalid."},
        {32, 1, 2000, "32.1.2000 : Day is invalid."},
        {30, 2, 2000, "30.2.2000 : Day number too big for given month (leap?)."},
        {29, 2, 2001, "29.2.2001 : Day number too big for given month."},
        {31, 4, 2001, "31.4.2001 : Day number too big for given month."},
        {-1, 4, 2001, "4294967295.4.2001 : Day is invalid."},
    };
    for (const auto& c : cases) {
        gLogged.clear();
        DATETIME dt;
        // An arbitrary mark that has to survive the failed call.
        dt.days = 77;
        EXPECT_FALSE(dt.SetDate(c.day, c.month, c.year)) << c.text;
        EXPECT_EQ(dt.days, 77) << c.text;
        ASSERT_EQ(gLogged.size(), 1u) << c.text;
        EXPECT_EQ(gLogged[0], std::string("DT: \"Tried to encode invalid date ") + c.text + "\"");
    }
}

TEST_F(DateTimeTest, TimesAndTheirLimits) {
    DATETIME dt;
    // The last millisecond of a day: 24 * 3600000 - 1 = 86399999.
    EXPECT_TRUE(dt.SetTime(23, 59, 59, 999));
    EXPECT_EQ(dt.ms, 86399999);
    EXPECT_TRUE(dt.SetTime(0, 0, 0, 0));
    EXPECT_EQ(dt.ms, 0);
    EXPECT_TRUE(gLogged.empty());
    const struct {
        int h, m, s, ms;
        // The logged text runs from milliseconds up to hours, the reverse of the argument order,
        // so hour 24 stands at the end.
        const char* text;
    } cases[] = {
        {24, 0, 0, 0, "0:0:0:24 : Hours invalid."},
        {1, 60, 0, 0, "0:0:60:1 : Minutes invalid."},
        {1, 2, 60, 0, "0:60:2:1 : Seconds invalid."},
        {1, 2, 3, 1000, "1000:3:2:1 : mSecs invalid."},
        {99, 99, 99, -1, "4294967295:99:99:99 : mSecs invalid."}, // milliseconds are checked first
    };
    for (const auto& c : cases) {
        gLogged.clear();
        dt.ms = 5;
        EXPECT_FALSE(dt.SetTime(c.h, c.m, c.s, c.ms)) << c.text;
        EXPECT_EQ(dt.ms, 5);
        ASSERT_EQ(gLogged.size(), 1u) << c.text;
        EXPECT_EQ(gLogged[0], std::string("DT: \"Tried to encode invalid time ") + c.text + "\"");
    }
}

TEST_F(DateTimeTest, FormatTime) {
    DATETIME dt;
    char buf[16];
    EXPECT_STREQ(dt.FormatTime(buf), "00:00:00:000");
    // 12 * 3600000 + 34 * 60000 + 56 * 1000 + 789. The text takes 12 characters and a terminator,
    // which fits the 16 bytes; a negative time is shown as midnight.
    dt.ms = 45296789;
    EXPECT_STREQ(dt.FormatTime(buf), "12:34:56:789");
    dt.SetTime(9, 5, 3, 0);
    EXPECT_STREQ(dt.FormatTime(buf), "09:05:03:000");
    dt.ms = -1;
    EXPECT_STREQ(dt.FormatTime(buf), "00:00:00:000");
}

TEST_F(DateTimeTest, NowIsAValidDateInWholeSeconds) {
    DATETIME dt;
    dt.Now();
    DATETIME y2020;
    y2020.SetDate(1, 1, 2020);
    EXPECT_GE(dt.days, y2020.days);
    EXPECT_GE(dt.ms, 0);
    EXPECT_LT(dt.ms, DT_MS_PER_DAY);
    // The clock is read in whole seconds, so the millisecond part is zero.
    EXPECT_EQ(dt.ms % 1000, 0);
    EXPECT_TRUE(gLogged.empty());
}

} // namespace
