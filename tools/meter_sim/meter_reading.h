#pragma once

#include <array>
#include <cstdint>

namespace meter_sim {

// What one reply reports: status (0 = reading, else over-range), the function pair and the
// 11-character display field (sign, digit, point, five digits, "E", exponent sign and digit).
struct MeterReading {
    std::uint8_t status = 0;
    std::uint8_t function = 0;
    std::uint8_t group = 0;
    std::array<char, 11> display{};
};

}  // namespace meter_sim
