#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace capture {

// How long to wait before the next request and for a reply, chosen from the last reading line.
struct Pacing {
    std::chrono::milliseconds request;  // DataRequestTimer interval
    std::chrono::milliseconds timeOut;  // TimeOutTimer1 interval
};

// Rows tested in order by case-sensitive search for texts anywhere in the line; first match wins.
// A row matches when the line contains every text of `allOf` and, if `anyOf` is not empty,
// at least one text of `anyOf` (empty entries are unused).
struct PacingRow {
    std::array<std::string_view, 2> allOf;
    std::array<std::string_view, 4> anyOf;
    Pacing pacing;
};

// The pacing for the last reading line, by the rows of the table.
Pacing pacingFor(std::string_view line);

}  // namespace capture
