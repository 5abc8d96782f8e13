#include "platform/component/component_loader.h"

#include <dlfcn.h>

#include <array>
#include <cctype>
#include <filesystem>

#include "platform/component/component_error.h"
#include "platform/component/component_registry.h"
#include "platform/component/trusted_file.h"

namespace component {
namespace {

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// "Tervin2.BmClass2" is served by libtervin2.so.
std::string libraryFileFor(std::string_view name) {
    std::string lib(name.substr(0, name.find('.')));
    for (char& c : lib) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "lib" + lib + ".so";
}

// The zero-terminated class name for the entry point, kept between calls of the same name.
const std::string& lastName(std::string_view name) {
    thread_local std::string text;
    if (text != name) text.assign(name);
    return text;
}

}  // namespace

ComponentLoader& ComponentLoader::instance() {
    static ComponentLoader loader;
    return loader;
}

ComponentLoader::~ComponentLoader() {
    for (auto& [path, library] : m_libraries) releaseFactories(library);
}

void ComponentLoader::releaseFactories(Library& library) {
    for (auto& [name, factory] : library.factories) factory->Release();
    library.factories.clear();
}

ComponentLoader::Library& ComponentLoader::load(const std::string& path, std::string_view name) {
    if (const auto it = m_libraries.find(path); it != m_libraries.end()) return it->second;

    if (!std::filesystem::path(path).is_absolute()) {
        throw ComponentError(kClassNotAvailable, "class " + quoted(name) +
                                                     " is registered with a relative path (" +
                                                     path + "); register it again");
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw ComponentError(kClassNotAvailable, "class " + quoted(name) + " is registered to " +
                                                     path + ", which does not exist");
    }
    // Checked before the dynamic loader sees it: a FIFO would block it for good, and a file
    // that someone else could have replaced must not run in this process.
    try {
        openTrustedFile(path, "the library");
    } catch (const ComponentError& e) {
        throw ComponentError(kClassNotAvailable,
                             "cannot load class " + quoted(name) + ": " + e.what());
    }
    Library lib;
    lib.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle) {
        const char* why = ::dlerror();
        throw ComponentError(kClassNotAvailable, "cannot load " + path + " for class " +
                                                     quoted(name) + ": " + (why ? why : "?"));
    }
    lib.getClassObject =
        reinterpret_cast<GetClassObjectFn>(::dlsym(lib.handle, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(::dlsym(lib.handle, "DllCanUnloadNow"));
    if (!lib.getClassObject || !lib.canUnloadNow) {
        ::dlclose(lib.handle);
        throw ComponentError(kClassNotAvailable, path + " (registered for class " + quoted(name) +
                                                     ") is not a component library");
    }
    return m_libraries.emplace(path, lib).first->second;
}

ComponentObject ComponentLoader::create(std::string_view name) {
    std::lock_guard guard(m_mutex);
    const auto path = ComponentRegistry::lookup(name);
    if (!path) {
        throw ComponentError(kClassNotAvailable,
                             "class " + quoted(name) +
                                 " is not registered; register its library with "
                                 "'component-register /path/to/" +
                                 libraryFileFor(name) + "'");
    }
    Library& lib = load(*path, name);

    IClassFactory* factory = nullptr;
    if (const auto kept = lib.factories.find(name); kept != lib.factories.end()) {
        factory = kept->second;
    } else {
        std::array<char, 512> message{};
        const std::string& recordedName = lastName(name);
        const int status =
            lib.getClassObject(recordedName.c_str(), &factory, message.data(), message.size());
        if (status != kOk || !factory) {
            message.back() = '\0';  // the library may have filled the buffer without one
            throw ComponentError(kClassNotAvailable,
                                 "cannot create " + quoted(name) + ": " + message.data());
        }
        lib.factories.emplace(std::string(name), factory);
    }
    IObject* object = nullptr;
    std::string error;
    const int status = factory->CreateInstance(&object, error);
    if (status != kOk || !object) {
        throw ComponentError(kClassNotAvailable, "cannot create " + quoted(name) + ": " + error);
    }
    return ComponentObject(object);
}

std::size_t ComponentLoader::freeUnusedLibraries() {
    std::lock_guard guard(m_mutex);
    std::size_t freed = 0;
    for (auto it = m_libraries.begin(); it != m_libraries.end();) {
        // The kept factories count as alive: let them go before the library is asked.
        releaseFactories(it->second);
        if (it->second.canUnloadNow() == kOk) {
            ::dlclose(it->second.handle);
            it = m_libraries.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

std::size_t ComponentLoader::loadedLibraryCount() const {
    std::lock_guard guard(m_mutex);
    return m_libraries.size();
}

}  // namespace component
