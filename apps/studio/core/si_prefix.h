#pragma once

#include <optional>
#include <string>

namespace studio {

// An SI prefix for showing values of a base unit: 4.7e-8 F as 47 nF.
struct SiPrefix {
    double factor = 1.0;  // multiply a value in the base unit by this
    std::string symbol;   // "p", "n", "µ", "m", "", "k", "M", "G"
    int exponent = 0;     // the prefix's power of ten: -3 for "m"; factor is 10^-exponent
};

// Whether `unit` takes SI prefixes: "V", "A", "Ω", "F", "Hz" do; "°C", "%", "dB" and an empty
// unit do not.
bool takesSiPrefix(const std::string& unit);

// The prefix that puts `magnitude` (the largest absolute value to show) between 1 and 1000;
// none for a unit that takes no prefix ("°C", "%", "dB", an empty one) or for 0.
SiPrefix siPrefixFor(double magnitude, const std::string& unit);

// The same for values shown to `resolution`, the power of ten of the last digit in the base
// unit (TypedReading::resolution); without one, the same as above. The magnitude is rounded to
// the resolution first (0.9999996 V at 1 µV reads 1.000000 V, not 1000.000 mV), and the prefix
// is never so small that the last digit would fall left of the point, so no prefix needs
// negative decimals: 20 Hz with 10 Hz digits reads "0.02 kHz", as the meter shows it, not
// "20 Hz", which would claim 1 Hz digits. A magnitude that rounds to 0 takes the prefix that
// shows the resolution with 1 to 3 decimals, as a meter shows its zero ("0.000 V" at 1 mV,
// "0.0 µA" at 0.1 µA, "0.000 kHz" at 1 Hz).
SiPrefix siPrefixFor(double magnitude, const std::string& unit, std::optional<int> resolution);

// `x` times 10^`n` with one rounding (10^|n| is exact up to 22): x * 1e6, not x / 1e-6.
double timesPowerOfTen(double x, int n);

}  // namespace studio
