#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/component/component_abi.h"
#include "platform/component/component_object.h"

namespace component {

// Creates component objects by class name: looks the name up in the registry, loads the
// library once and keeps it loaded, and asks the library's factory for a new object.
class ComponentLoader {
public:
    static ComponentLoader& instance();

    // Throws ComponentError with a message that names the class when it cannot be created.
    ComponentObject create(std::string_view name);

    // Unloads the libraries that report nothing of theirs alive; returns how many.
    std::size_t freeUnusedLibraries();
    std::size_t loadedLibraryCount() const;

    ComponentLoader() = default;
    ~ComponentLoader();  // releases the factories; the libraries stay mapped
    ComponentLoader(const ComponentLoader&) = delete;
    ComponentLoader& operator=(const ComponentLoader&) = delete;

private:
    struct Library {
        void* handle = nullptr;
        GetClassObjectFn getClassObject = nullptr;
        CanUnloadNowFn canUnloadNow = nullptr;
        // Each class's factory, asked for once and kept (one reference) until the library may
        // be unloaded: creating an object then costs one call.
        std::map<std::string, IClassFactory*, std::less<>> factories;
    };
    Library& load(const std::string& path, std::string_view name);
    static void releaseFactories(Library& library);

    mutable std::mutex m_mutex;
    std::map<std::string, Library, std::less<>> m_libraries;  // by absolute path
};

}  // namespace component
