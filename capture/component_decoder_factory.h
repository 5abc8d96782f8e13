#pragma once

#include "capture/decoder_factory.h"

namespace capture {

// Creates decoders by name through the component layer and calls ConvertTypeA late-bound.
class ComponentDecoderFactory : public DecoderFactory {
public:
    std::unique_ptr<Decoder> create(const std::string& className) override;
};

}  // namespace capture
