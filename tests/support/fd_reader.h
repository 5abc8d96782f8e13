#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace support {

// Reads what arrives on `fd` within `wait`, stopping early once `atLeast` bytes came.
// `hungUp`, when given, tells whether the other side closed.
std::vector<std::uint8_t> readFor(int fd, std::chrono::milliseconds wait, std::size_t atLeast,
                                  bool* hungUp = nullptr);

}  // namespace support
