#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lodrix_log {

// What the command line asks for.
struct LogOptions {
    enum class Mode { Log, List, Probe };

    Mode mode = Mode::Log;
    int port = 1;        // --port N (used when `device` is empty)
    std::string device;  // --device PATH
    std::string decoder = "Tervin2.BmClass2";
    std::string csv;      // empty: no CSV file
    std::string journal;  // empty: no journal
    long count = 0;       // 0: no limit
    long durationMs = 0;  // 0: no limit
    bool quiet = false;
    std::vector<std::string> probeDevices;  // --probe DEVICE...; empty: every listed device

    // The options; or, when the program is to end at once (--help, --version, a bad command
    // line), the exit code with the text to print.
    struct Exit {
        int code = 0;
        std::string text;
        bool toStandardError = false;
    };
    static std::optional<LogOptions> parse(const std::vector<std::string>& args, Exit& exit);
};

}  // namespace lodrix_log
