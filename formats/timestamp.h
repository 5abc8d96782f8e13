#pragma once

#include <chrono>
#include <string>

namespace formats {

using SystemTime = std::chrono::system_clock::time_point;

// Local time in ISO 8601 with milliseconds and the offset from UTC:
// "2024-05-01T12:00:00.123+02:00".
std::string isoTime(SystemTime time);
std::string isoTimeNow();
// The same at `utcOffset` east of UTC, whatever the local zone.
std::string isoTime(SystemTime time, std::chrono::seconds utcOffset);

}  // namespace formats
