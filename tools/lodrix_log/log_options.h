#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lodrix_log {

// What the command line asks for.
struct LogOptions {
    enum class Mode { Log, List, Probe, Help };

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

    // The options, or nullopt with `error` saying what is wrong.
    static std::optional<LogOptions> parse(const std::vector<std::string>& args,
                                           std::string& error);
    static const char* usage();
};

}  // namespace lodrix_log
