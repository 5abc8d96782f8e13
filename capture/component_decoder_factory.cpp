#include "component_decoder_factory.h"

#include "component_loader.h"

namespace lodrix {
namespace {

class ComponentDecoder : public Decoder {
public:
    explicit ComponentDecoder(component::ComponentObject object) : m_object(std::move(object)) {}

    std::string ConvertTypeA(std::span<const std::uint8_t> byteBuffer) override {
        const auto arg = component::Argument::byteArray(byteBuffer.data(), byteBuffer.size());
        return m_object.call("ConvertTypeA", {&arg, 1});
    }

private:
    component::ComponentObject m_object;
};

}  // namespace

std::unique_ptr<Decoder> ComponentDecoderFactory::create(const std::string& className) {
    return std::make_unique<ComponentDecoder>(
        component::ComponentLoader::instance().create(className));
}

}  // namespace lodrix
