#pragma once

#include <cstdint>
#include <vector>

namespace meter_sim {

// Where the replies come from: the built-in tour or a file of frames.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual std::vector<std::uint8_t> next() = 0;
};

}  // namespace meter_sim
