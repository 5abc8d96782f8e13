#pragma once

#include <cstdint>
#include <vector>

#include "meter_reading.h"

namespace meter_sim {

// The meter's reply frame:
//   0-1 DLE STX, 2 status, 3 length selector (0x07 short, 0x0F long), 4 function,
//   5 function group, 6-7 zero, 8-18 display field, 19 low byte of the sum of 2 to 18,
//   20-21 DLE ETX. The short form is the first 14 bytes (it ends after index 13).
class ReplyFrame {
public:
    static constexpr std::size_t kShortLength = 14;
    static constexpr std::size_t kLongLength = 22;
    static constexpr std::size_t kSelectorIndex = 3;
    static constexpr std::uint8_t kShortSelector = 0x07;
    static constexpr std::uint8_t kLongSelector = 0x0F;
    static constexpr std::size_t kSumIndex = 19;

    static std::vector<std::uint8_t> build(const MeterReading& reading);
    // The short form of a frame: selector 0x07, cut after index 13. Shorter frames stay as
    // they are.
    static std::vector<std::uint8_t> toShortForm(std::vector<std::uint8_t> frame);
    // Low byte of the sum of bytes 2 to 18.
    static std::uint8_t sum(const std::vector<std::uint8_t>& frame);
};

}  // namespace meter_sim
