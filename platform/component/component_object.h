#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/component/component_abi.h"

namespace component {

// Owns one reference to a component object and makes late-bound calls on it.
class ComponentObject {
public:
    ComponentObject() = default;
    explicit ComponentObject(IObject* object) : m_object(object) {}  // takes the reference
    ~ComponentObject() { reset(); }
    ComponentObject(ComponentObject&& other) noexcept : m_object(other.m_object) {
        other.m_object = nullptr;
    }
    ComponentObject& operator=(ComponentObject&& other) noexcept;
    ComponentObject(const ComponentObject&) = delete;
    ComponentObject& operator=(const ComponentObject&) = delete;

    explicit operator bool() const { return m_object != nullptr; }
    void reset();

    // Calls `method` by name; returns its text result or throws ComponentError.
    std::string call(std::string_view method, std::span<const Argument> args) const;

private:
    IObject* m_object = nullptr;
};

}  // namespace component
