#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Names of recordings. Plain C++.
namespace studio {

// The name Record… proposes: the meter, then the local date and time, as a CSV file:
// "VX-90_2026-12-14_01-36-51.csv". Characters a file name should not hold become '-'.
std::string proposedRecordingName(std::string_view meter, const std::tm& local);

// `path` with ".csv" added when its file name has no suffix ("run" gives "run.csv"; "run.txt"
// stays).
std::string withCsvSuffix(const std::string& path);

}  // namespace studio
