#pragma once

#include <string>
#include <string_view>

// The common face of the command-line tools: messages "<program>: <message>" on standard
// error, a bad command line answered with the message, the synopsis and a pointer to --help
// and exit code 2, and "--version" printing "<program> <version>".
namespace tools {

constexpr int kExitBadCommandLine = 2;

// The version of the whole project, as CMake's PROJECT_VERSION.
std::string_view projectVersion();
// "tervin-decode 1.0.0"
std::string versionLine(std::string_view program);

// "<program>: <message>\n" on standard error.
void reportError(std::string_view program, std::string_view message);

// Reports a bad command line on standard error and returns kExitBadCommandLine:
//   <program>: <message>
//   <synopsis, when not empty>
//   (<program> --help shows the options)
int reportBadCommandLine(std::string_view program, std::string_view message,
                         std::string_view synopsis = {});

}  // namespace tools
