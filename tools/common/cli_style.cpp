#include "cli_style.h"

#include <algorithm>
#include <iostream>

namespace tools {

std::string badCommandLineText(std::string_view program, std::string_view message) {
    std::string text(program);
    text += ": ";
    text += message;
    text += "\n(";
    text += program;
    text += " --help shows the options)\n";
    return text;
}

int reportBadCommandLine(std::string_view program, std::string_view message) {
    std::cerr << badCommandLineText(program, message);
    return kBadCommandLine;
}

std::string describeParseError(const CLI::App& app, const CLI::ParseError& error) {
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        const std::vector<std::string> rest = app.remaining();
        if (!rest.empty() && rest.front().size() > 1 && rest.front()[0] == '-') {
            return "unknown option " + rest.front();
        }
        if (!rest.empty()) return "unexpected argument " + rest.front();
    }
    return error.what();
}

void addVersionFlag(CLI::App& app, const std::string& version) {
    app.set_version_flag("--version", app.get_name() + " " + version);
}

std::optional<CommandLineExit> parseCommandLine(CLI::App& app, std::vector<std::string> args) {
    std::reverse(args.begin(), args.end());  // CLI11 takes them last first
    try {
        app.parse(args);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, app.help(), false};
    } catch (const CLI::CallForVersion& e) {
        return CommandLineExit{0, std::string(e.what()) + "\n", false};
    } catch (const CLI::ParseError& e) {
        return CommandLineExit{kBadCommandLine,
                               badCommandLineText(app.get_name(), describeParseError(app, e)),
                               true};
    }
}

}  // namespace tools
