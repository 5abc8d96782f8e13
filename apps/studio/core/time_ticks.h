#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The ticks of the plot's time axis: round steps (1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15,
// 30 min, 1, 2, 3, 6, 12 h, 1 day ..., and 100, 200, 500 ms zoomed in) on round instants of the
// local wall clock, with labels that leave out what the step makes plain. Plain C++: the local
// time comes from a function giving the offset from UTC.
namespace studio {

// The local time's offset from UTC in seconds (east positive) at an instant (ms since the
// epoch).
using UtcOffset = std::function<int(std::int64_t ms)>;

struct TimeTick {
    std::int64_t t = 0;  // ms since the epoch
    std::string label;
    bool operator==(const TimeTick&) const = default;
};

struct TimeTicks {
    std::int64_t stepMs = 0;
    std::vector<TimeTick> ticks;  // in [t0, t1], in order
};

// The steps in the order they are tried, in ms.
const std::vector<std::int64_t>& timeTickSteps();

// The shortest step that puts at most `mostTicks` ticks in a span of `spanMs` (the longest
// step for a span too long for any).
std::int64_t timeTickStep(std::int64_t spanMs, int mostTicks);

// The ticks from `t0` to `t1` (ms since the epoch), at most `mostTicks` of them (at least 2 are
// allowed for), on instants where the local clock shows a whole multiple of the step.
// Labels:
//   step of a day or more                  "2024-03-14"
//   whole minutes                          "21:10"
//   whole seconds                          "21:11:50"
//   under a second                         "21:11:52" on a whole second, else "52.5"
// and, when the range holds more than one local day, a tick at local midnight is labelled with
// its date ("2024-03-15") in place of the time.
TimeTicks timeTicks(std::int64_t t0, std::int64_t t1, int mostTicks, const UtcOffset& offset);

// The same for time elapsed since `origin` (ms since the epoch): ticks where the elapsed time
// is a whole multiple of the step, labelled "h:mm" (steps of a minute or more), "h:mm:ss"
// (whole seconds) or "h:mm:ss.s"; days as hours ("26:00"); before the origin with a minus.
TimeTicks elapsedTicks(std::int64_t t0, std::int64_t t1, std::int64_t origin, int mostTicks);

// An elapsed time in ms as such a label, to the step's precision.
std::string elapsedLabel(std::int64_t elapsedMs, std::int64_t stepMs);

}  // namespace studio
