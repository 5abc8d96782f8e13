#pragma once

#include "capture/decoder_factory.h"

namespace component {
class ComponentLoader;
}

namespace capture {

// Creates decoders by name through the component layer and calls ConvertTypeA late-bound.
class ComponentDecoderFactory : public DecoderFactory {
public:
    // `loader` must outlive the factory.
    explicit ComponentDecoderFactory(component::ComponentLoader& loader) : m_loader(loader) {}

    std::unique_ptr<Decoder> create(const std::string& className) override;

private:
    component::ComponentLoader& m_loader;
};

}  // namespace capture
