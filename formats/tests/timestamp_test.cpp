// Time stamps: ISO 8601 with milliseconds and the offset from UTC.
#include "formats/timestamp.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace {

using namespace std::chrono;

// 2024-05-01 12:03:04.056 as shown at `offset` east of UTC.
formats::SystemTime wallClockAt(seconds offset) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_min = 3;
    t.tm_sec = 4;
    return system_clock::from_time_t(::timegm(&t)) + milliseconds(56) - offset;
}

TEST(Timestamp, IsoWithMillisecondsAndOffset) {
    struct Case {
        int offsetSeconds;
        const char* text;
    } cases[] = {
        {7200, "2024-05-01T12:03:04.056+02:00"},
        {0, "2024-05-01T12:03:04.056+00:00"},
        {-(5 * 3600 + 30 * 60), "2024-05-01T12:03:04.056-05:30"},
    };
    for (const auto& c : cases) {
        const seconds offset(c.offsetSeconds);
        EXPECT_EQ(formats::isoTime(wallClockAt(offset), offset), c.text) << c.offsetSeconds;
    }
}

TEST(Timestamp, LocalTimeCarriesTheZonesOffset) {
    // POSIX zone rules need no time zone database: "XST-5:30" is 5:30 east of UTC.
    ::setenv("TZ", "XST-5:30", 1);
    ::tzset();
    EXPECT_EQ(formats::isoTime(wallClockAt(hours(5) + minutes(30))),
              "2024-05-01T12:03:04.056+05:30");
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(formats::isoTime(wallClockAt(seconds(0))), "2024-05-01T12:03:04.056+00:00");
    // Before 1970 the milliseconds still count forward within their second.
    EXPECT_EQ(formats::isoTime(system_clock::time_point(milliseconds(-1))),
              "1969-12-31T23:59:59.999+00:00");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
