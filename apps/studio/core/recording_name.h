#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Names of recordings. Plain C++.
namespace studio {

// The name Record… proposes: the meter, then the local date and time, as a CSV file:
// "VX-90_2026-12-14_01-36-51.csv" (or with another suffix: a picture of the plot). Characters
// a file name should not hold become '-'.
std::string proposedRecordingName(std::string_view meter, const std::tm& local,
                                  std::string_view suffix = ".csv");

// `path` with `suffix` added when its file name has none ("run" gives "run.csv"; "run.txt"
// stays).
std::string withSuffix(const std::string& path, std::string_view suffix);
inline std::string withCsvSuffix(const std::string& path) { return withSuffix(path, ".csv"); }

}  // namespace studio
