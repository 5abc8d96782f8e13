#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lodrix_log {

// The rows of the reading file: timestamp,elapsed_s,label,value,line (RFC 4180 quoting).
class CsvFormat {
public:
    static constexpr std::string_view kHeader = "timestamp,elapsed_s,label,value,line\n";

    // One row, '\n' included; `line` is the reading line (CR LF may be there or not).
    static std::string row(std::string_view timestamp, std::int64_t elapsedMs,
                           std::string_view line);
    // The field as written: quoted when it holds a comma, a quote or a line break.
    static std::string field(std::string_view text);
    // 12345 ms as "12.345".
    static std::string seconds(std::int64_t ms);
};

}  // namespace lodrix_log
