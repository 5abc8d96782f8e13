#pragma once

#include <string_view>

namespace tools {

// The exit code of every tool for a command line it cannot use.
inline constexpr int kBadCommandLine = 2;

// Reports a bad command line in the tools' common style on standard error,
//   <program>: <message>
//   (<program> --help shows the options)
// and returns kBadCommandLine.
int reportBadCommandLine(std::string_view program, std::string_view message);

}  // namespace tools
