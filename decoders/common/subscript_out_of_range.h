#pragma once

#include <stdexcept>

namespace decoders {

// The one failure of LineDecoder::decode: the frame lacks one of the indices 8 to 13.
class SubscriptOutOfRange : public std::out_of_range {
public:
    SubscriptOutOfRange() : std::out_of_range("subscript out of range") {}
};

}  // namespace decoders
