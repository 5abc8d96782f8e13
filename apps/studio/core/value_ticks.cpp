#include "apps/studio/core/value_ticks.h"

#include <algorithm>
#include <cmath>

namespace studio {
namespace {

// The step of mantissa index `i` (0: 1, 1: 2, 2: 5) times 10^exponent.
double stepOf(int exponent, int i) {
    static constexpr double kMantissas[] = {1.0, 2.0, 5.0};
    return kMantissas[i] * std::pow(10.0, exponent);
}

}  // namespace

ValueTicks valueTicks(std::optional<double> low, std::optional<double> high,
                      std::optional<int> resolutionExponent, int mostTicks) {
    mostTicks = std::max(mostTicks, 2);
    ValueTicks out;
    if (low && high && std::isfinite(*low) && std::isfinite(*high)) {
        out.low = std::min(*low, *high);
        out.high = std::max(*low, *high);
        if (out.high > out.low) {
            const double margin = (out.high - out.low) * 0.05;
            out.low -= margin;
            out.high += margin;
        } else {
            const double pad =
                resolutionExponent ? 2.0 * std::pow(10.0, *resolutionExponent)
                : out.low != 0.0
                    ? std::pow(10.0, std::floor(std::log10(std::abs(out.low))) - 2.0)
                    : 1.0;
            out.low -= pad;
            out.high += pad;
        }
        // Never narrower than four of the meter's digits: at least a tick or two inside.
        if (resolutionExponent) {
            const double least = 4.0 * std::pow(10.0, *resolutionExponent);
            if (out.high - out.low < least) {
                const double middle = (out.low + out.high) / 2.0;
                out.low = middle - least / 2.0;
                out.high = middle + least / 2.0;
            }
        }
    }
    // The shortest 1-2-5 step, not finer than the resolution, that puts at most mostTicks
    // ticks in the range.
    const double span = out.high - out.low;
    int exponent = static_cast<int>(std::floor(std::log10(span / mostTicks)));
    if (resolutionExponent) exponent = std::max(exponent, *resolutionExponent);
    int i = 0;
    for (int guard = 0; guard < 64; ++guard) {
        const double step = stepOf(exponent, i);
        // Multiples of the step from low to high, with a little slack for rounding.
        const double slack = step * 1e-6;
        const double first = std::ceil((out.low - slack) / step);
        const double last = std::floor((out.high + slack) / step);
        const int count = static_cast<int>(last - first) + 1;
        if (count <= mostTicks) {
            out.step = step;
            out.first = first * step + 0.0;  // not -0
            out.count = std::max(count, 0);
            out.decimals = std::max(0, -exponent);
            return out;
        }
        if (++i == 3) {
            i = 0;
            ++exponent;
        }
    }
    return out;
}

}  // namespace studio
