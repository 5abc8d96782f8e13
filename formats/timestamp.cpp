#include "formats/timestamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace formats {
namespace {

using namespace std::chrono;

// Whole seconds and milliseconds of `time`, rounded towards the past (also before 1970).
std::pair<std::time_t, int> split(SystemTime time) {
    const auto ms = floor<milliseconds>(time.time_since_epoch());
    const auto s = floor<seconds>(ms);
    return {static_cast<std::time_t>(s.count()), static_cast<int>((ms - s).count())};
}

std::string format(const std::tm& t, int ms, long offsetSeconds) {
    const int minutes = static_cast<int>(std::labs(offsetSeconds) / 60 % (100 * 60));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms,
                  offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

}  // namespace

std::string isoTime(SystemTime time) {
    const auto [secs, ms] = split(time);
    std::tm local{};
    ::localtime_r(&secs, &local);
    return format(local, ms, local.tm_gmtoff);
}

std::string isoTimeNow() { return isoTime(system_clock::now()); }

std::string isoTime(SystemTime time, seconds utcOffset) {
    const auto [secs, ms] = split(time);
    const std::time_t shifted = secs + static_cast<std::time_t>(utcOffset.count());
    std::tm t{};
    ::gmtime_r(&shifted, &t);
    return format(t, ms, static_cast<long>(utcOffset.count()));
}

}  // namespace formats
