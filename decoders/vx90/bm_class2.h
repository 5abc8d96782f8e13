#pragma once

#include "decoders/common/converter_object.h"

namespace decoders {

// The VX-90 decoder class, registered as "Tervin2.BmClass2".
class BmClass2 final : public ConverterObject {
public:
    static constexpr const char* kName = "Tervin2.BmClass2";
    explicit BmClass2(std::atomic<long>& alive);
};

}  // namespace decoders
