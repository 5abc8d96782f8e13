#include "display_field.h"

#include "subscript_out_of_range.h"

namespace tervin {

DisplayField::DisplayField(std::span<const std::uint8_t> frame) {
    // Indices 8 to 13 are required; the frame check comes before anything else is read.
    if (frame.size() <= 13) throw SubscriptOutOfRange();
    for (int i = kFirst; i <= kLast; ++i) {
        if (static_cast<std::size_t>(i) >= frame.size()) continue;
        at(i).set(static_cast<char>(frame[i]));
        at(i).asRead = true;
    }
}

}  // namespace tervin
