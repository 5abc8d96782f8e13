#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/meter_sim/frame_source.h"
#include "protocol/meter_protocol.h"

namespace meter_sim {

// The built-in tour: every VX-90 function in turn (DC, AC and AC+DC voltage, resistance,
// continuity, diode, each capacitance range, micro-, milli- and ampere currents, Celsius and
// Fahrenheit, frequency, duty cycle, percent, dBm), each for a few replies with a slowly
// drifting value, and now and then an over-range reply (status byte 1).
class MeterTour : public FrameSource {
public:
    static constexpr std::size_t kRepliesPerStation = 5;
    static constexpr std::size_t kOverRangeEvery = 23;  // every 23rd reply is over-range

    static std::size_t stationCount();
    // The reading of reply number `index` (0 based) of the tour; the tour repeats forever.
    static protocol::Reading readingAt(std::size_t index);

    std::vector<std::uint8_t> next() override;

private:
    std::size_t m_index = 0;
};

}  // namespace meter_sim
