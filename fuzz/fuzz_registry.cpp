// Feeds arbitrary text to the registry reader as a whole file and checks its contract: every
// record has a name without a tab and a path, neither empty nor spanning lines; the records
// that a registry can hold (no line break characters) survive formatting and reading back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/component/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const component::RegistryRecords records = component::parseRegistry(text);
    component::RegistryRecords writable;
    for (const auto& [name, path] : records) {
        if (name.empty() || path.empty() || name.front() == '#') std::abort();
        if (name.find_first_of("\t\n") != std::string::npos) std::abort();
        if (path.find('\n') != std::string::npos) std::abort();
        if (path.find('\r') == std::string::npos) writable.emplace(name, path);
    }
    if (component::parseRegistry(component::formatRegistry(writable)) != writable) std::abort();
    return 0;
}
