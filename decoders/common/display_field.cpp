#include "decoders/common/display_field.h"

#include <algorithm>

#include "decoders/common/subscript_out_of_range.h"

namespace decoders {

DisplayField::DisplayField(std::span<const std::uint8_t> frame) {
    // Indices 8 to 13 are required; the frame check comes before anything else is read.
    if (frame.size() <= 13) throw SubscriptOutOfRange();
    const std::size_t end = std::min(frame.size(), static_cast<std::size_t>(kLast) + 1);
    for (std::size_t i = kFirst; i < end; ++i) {
        Cell& cell = at(static_cast<int>(i));
        cell.set(static_cast<char>(frame[i]));
        cell.asRead = true;
    }
}

}  // namespace decoders
