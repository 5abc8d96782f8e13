#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One command-line style for every tool, on CLI11: "--opt value" and "--opt=value", --help and
// --version, errors as "<tool>: <what is wrong>" with a pointer to --help, exit code 2.
namespace tools {

// The exit code of every tool for a command line it cannot use.
inline constexpr int kBadCommandLine = 2;

// Reports a bad command line in the tools' common style on standard error,
//   <program>: <message>
//   (<program> --help shows the options)
// and returns kBadCommandLine.
int reportBadCommandLine(std::string_view program, std::string_view message);
std::string badCommandLineText(std::string_view program, std::string_view message);

// CLI11's complaint said as the tools say it: "unknown option --x", "unexpected argument y".
std::string describeParseError(const CLI::App& app, const CLI::ParseError& error);

// Gives the app its --version flag: "<name> <version>".
void addVersionFlag(CLI::App& app, const std::string& version);

// What parsing ends in when the program is to stop at once: the exit code (0 after --help or
// --version, 2 for a bad command line) and the text to print, and where.
struct CommandLineExit {
    int code = 0;
    std::string text;
    bool toStandardError = false;
};

// Parses `args` (without the program name) into `app`; nullopt to go on.
std::optional<CommandLineExit> parseCommandLine(CLI::App& app, std::vector<std::string> args);

}  // namespace tools
