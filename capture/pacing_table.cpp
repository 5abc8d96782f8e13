#include "capture/pacing_table.h"

#include <algorithm>

namespace capture {
namespace {

using namespace std::chrono_literals;

// Capacitance ranges take long to settle; combined and current functions update slowly.
// "E+3" is not among the capacitance texts: such a line falls to the last row.
constexpr PacingRow kRows[] = {
    {{"CAP", "E+6"}, {}, {650ms, 5000ms}},
    {{"CAP", "E+5"}, {}, {650ms, 2000ms}},
    {{"CAP", "E+4"}, {}, {400ms, 2000ms}},
    {{"CAP", "E+2"}, {}, {400ms, 2000ms}},
    {{}, {"&VV", "&mA", "&uA", "ADA"}, {1500ms, 2100ms}},
};
constexpr Pacing kOtherwise{200ms, 2000ms};

bool contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

bool matches(const PacingRow& row, std::string_view line) {
    const bool all = std::all_of(row.allOf.begin(), row.allOf.end(), [&](std::string_view t) {
        return t.empty() || contains(line, t);
    });
    const bool anyListed = std::any_of(row.anyOf.begin(), row.anyOf.end(),
                                       [](std::string_view t) { return !t.empty(); });
    const bool any =
        !anyListed || std::any_of(row.anyOf.begin(), row.anyOf.end(), [&](std::string_view t) {
            return !t.empty() && contains(line, t);
        });
    return all && any;
}

}  // namespace

Pacing pacingFor(std::string_view line) {
    for (const PacingRow& row : kRows) {
        if (matches(row, line)) return row.pacing;
    }
    return kOtherwise;
}

}  // namespace capture
