// Feeds arbitrary text to the registry reader as a whole file and checks its contract: every
// record has a name without a tab and a path, neither empty nor spanning lines; the records
// that a registry can hold (no line break characters) survive formatting and reading back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/component/component_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using component::ComponentRegistry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ComponentRegistry::Records records = ComponentRegistry::parse(text);
    ComponentRegistry::Records writable;
    for (const auto& [name, path] : records) {
        if (name.empty() || path.empty() || name.front() == '#') std::abort();
        if (name.find_first_of("\t\n") != std::string::npos) std::abort();
        if (path.find('\n') != std::string::npos) std::abort();
        if (path.find('\r') == std::string::npos) writable.emplace(name, path);
    }
    if (ComponentRegistry::parse(ComponentRegistry::format(writable)) != writable) std::abort();
    return 0;
}
