#pragma once

#include <atomic>
#include <string>

#include "decoders/common/line_decoder.h"
#include "platform/component/component_abi.h"

namespace decoders {

// A decoder as a component object: one method, ConvertTypeA, called late-bound by name with
// one byte array by reference. The object owns its LineDecoder and so its held line.
class ConverterObject : public component::IObject {
public:
    ConverterObject(const char* className, const DecoderTables& tables,
                    std::atomic<long>& alive);

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override;
    int Invoke(std::string_view method, const component::Argument* args, std::size_t argCount,
               std::string& result, std::string& error) override;

protected:
    virtual ~ConverterObject();

private:
    const char* m_className;
    LineDecoder m_decoder;
    std::atomic<long>& m_alive;
    std::atomic<std::uint32_t> m_refs{1};
};

}  // namespace decoders
