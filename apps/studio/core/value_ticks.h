#pragma once

#include <optional>

// The plot's value axis: a range a little wider than the values shown, with ticks inside it on
// round steps (1, 2, 5 × 10^n) never finer than the meter's resolution, labelled with as many
// decimals as the step needs. Plain C++.
namespace studio {

struct ValueTicks {
    double low = 0.0;    // the axis range
    double high = 1.0;
    double step = 0.2;   // between ticks
    double first = 0.0;  // the lowest tick: the first multiple of `step` from `low` on
    int count = 6;       // ticks from `first` on inside the range
    int decimals = 1;    // for the labels
};

// The axis for values from `low` to `high` (none: nothing to show), in the unit shown (with
// its SI prefix): 5 % room either side, or for a flat series two of the meter's digits (about
// 1 % of the value when its resolution is unknown), and never less than four of the meter's
// digits. `resolutionExponent` is the power of ten of
// the meter's last digit in that unit (none: unknown); no step is finer than it. At most
// `mostTicks` ticks (2 or more).
ValueTicks valueTicks(std::optional<double> low, std::optional<double> high,
                      std::optional<int> resolutionExponent, int mostTicks);

}  // namespace studio
