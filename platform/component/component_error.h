#pragma once

#include <stdexcept>
#include <string>

#include "platform/component/component_abi.h"

namespace component {

// A failure of the component layer or of a late-bound call: a Status code and a message.
class ComponentError : public std::runtime_error {
public:
    ComponentError(int code, const std::string& message)
        : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

}  // namespace component
