#include "apps/studio/core/si_prefix.h"

#include <cmath>

namespace studio {

SiPrefix siPrefixFor(double magnitude, const std::string& unit) {
    static const char* const kSymbols[] = {"p", "n", "µ", "m", "", "k", "M", "G"};
    constexpr int kNone = 4;  // index of no prefix
    if (!(unit == "V" || unit == "A" || unit == "Ω" || unit == "F" || unit == "Hz")) return {};
    if (!std::isfinite(magnitude) || magnitude <= 0.0) return {};
    int step = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
    step = std::max(-kNone, std::min(step, 3));
    return {std::pow(10.0, -3.0 * step), kSymbols[kNone + step]};
}

}  // namespace studio
