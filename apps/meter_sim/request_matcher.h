#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "protocol/meter_protocol.h"

namespace meter_sim {

// Finds the exact request frame (10 02 00 00 00 25 10 03) in a byte stream, however it is cut
// into reads; every other byte is ignored.
class RequestMatcher {
public:

    // Returns how many whole requests the bytes completed.
    int feed(std::span<const std::uint8_t> bytes);

private:
    std::array<std::uint8_t, protocol::kRequestLength> m_window{};  // the last bytes seen, oldest first
    std::size_t m_filled = 0;
};

}  // namespace meter_sim
