#include "apps/studio/core/si_prefix.h"

#include <algorithm>
#include <cmath>

namespace studio {
namespace {

constexpr const char* kSymbols[] = {"p", "n", "µ", "m", "", "k", "M", "G"};
constexpr int kNone = 4;  // index of no prefix: steps run from -kNone (p) to 3 (G)
constexpr int kLowestStep = -kNone;
constexpr int kHighestStep = 3;

SiPrefix prefixOfStep(int step) {
    step = std::clamp(step, kLowestStep, kHighestStep);
    return {std::pow(10.0, -3.0 * step), kSymbols[kNone + step], 3 * step};
}

// Integer division rounding down and up, for negative numerators too.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int ceilDiv(int a, int b) {
    return -floorDiv(-a, b);
}

double powerOfTen(int n) {
    static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n >= 0 && n <= 22 ? kExact[n] : std::pow(10.0, n);
}

}  // namespace

bool takesSiPrefix(const std::string& unit) {
    return unit == "V" || unit == "A" || unit == "Ω" || unit == "F" || unit == "Hz";
}

double timesPowerOfTen(double x, int n) {
    return n >= 0 ? x * powerOfTen(n) : x / powerOfTen(-n);
}

SiPrefix siPrefixFor(double magnitude, const std::string& unit) {
    if (!takesSiPrefix(unit)) return {};
    if (!std::isfinite(magnitude) || magnitude <= 0.0) return {};
    return prefixOfStep(static_cast<int>(std::floor(std::log10(magnitude) / 3.0)));
}

SiPrefix siPrefixFor(double magnitude, const std::string& unit, std::optional<int> resolution) {
    if (!resolution) return siPrefixFor(magnitude, unit);
    if (!takesSiPrefix(unit) || !std::isfinite(magnitude)) return {};
    const int res = std::clamp(*resolution, -60, 60);  // beyond any meter, and no overflow
    // The magnitude in digits of the resolution, rounded as the value will be shown.
    const double digits = std::round(timesPowerOfTen(std::abs(magnitude), -res));
    int step = 0;
    if (digits == 0.0) {
        step = ceilDiv(res + 1, 3);
    } else {
        // The power of ten of the leading digit, counted without log10's rounding at 10^n.
        int lead = res;
        for (int n = 1; n < 400 && digits >= powerOfTen(n); ++n) ++lead;
        step = floorDiv(lead, 3);
    }
    // Never a prefix below the last digit: res - 3 * step <= 0.
    step = std::max(step, ceilDiv(res, 3));
    return prefixOfStep(step);
}

}  // namespace studio
