#pragma once

#include <string>

namespace studio {

// An SI prefix for showing values of a base unit: 4.7e-8 F as 47 nF.
struct SiPrefix {
    double factor = 1.0;  // multiply a value in the base unit by this
    std::string symbol;   // "n", "µ", "m", "", "k", "M", "G"
};

// The prefix that puts `magnitude` (the largest absolute value to show) between 1 and 1000;
// none for a unit that takes no prefix ("°C", "%", "dB", an empty one) or for 0.
SiPrefix siPrefixFor(double magnitude, const std::string& unit);

}  // namespace studio
