#pragma once

#include "decoders/common/converter_object.h"

namespace decoders {

// The VX-10 series decoder class, registered as "Tervin1.BmClass1".
class BmClass1 final : public ConverterObject {
public:
    static constexpr const char* kName = "Tervin1.BmClass1";
    explicit BmClass1(std::atomic<long>& alive);
};

}  // namespace decoders
