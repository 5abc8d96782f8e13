#pragma once

// Command lines with CLI11 in the common style of the tools (see cli_style.h).
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cli_style.h"
#include "shown_text.h"

namespace tools {

// Parses `argv` with `app` (whose name is the program's name) and adds --version. Returns
// nullopt to go on, or the exit code to end with at once: 0 after --help or --version (printed
// on standard output), kExitBadCommandLine after a bad command line (reported on standard
// error with `synopsis`). `--opt value` and `--opt=value` both work; an unknown option or a
// word too many is an error.
inline std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv,
                                           std::string_view synopsis) {
    const std::string program = app.get_name();
    app.set_version_flag("--version", versionLine(program));
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--class: 1 required TEXT missing": an option given without its value.
        const std::string what = e.what();
        const auto colon = what.find(':');
        if (colon != std::string::npos && what.rfind("--", 0) == 0 &&
            what.find("missing", colon) != std::string::npos) {
            return reportBadCommandLine(program, what.substr(0, colon) + " needs a value",
                                        synopsis);
        }
        return reportBadCommandLine(program, shownText(what, 200), synopsis);
    } catch (const CLI::ParseError& e) {
        return reportBadCommandLine(program, shownText(e.what(), 200), synopsis);
    }
    for (const std::string& extra : app.remaining()) {
        const bool option = extra.size() > 1 && extra[0] == '-';
        return reportBadCommandLine(
            program, (option ? "unknown option " : "unexpected argument ") + shownText(extra),
            synopsis);
    }
    return std::nullopt;
}

}  // namespace tools
