// component-register: records the classes of a component library in the registry, or removes
// them, by calling the library's own DllRegisterServer / DllUnregisterServer.
#include <dlfcn.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "apps/cli/cli_style.h"
#include "platform/component/component_abi.h"
#include "platform/component/component_error.h"
#include "platform/component/component_registry.h"
#include "platform/component/trusted_file.h"

namespace {

constexpr const char* kProgram = "component-register";

int fail(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n";
    return 1;
}

// A text the library hands out, read no further than `limit` bytes whether or not it ends.
std::string boundedText(const char* text, std::size_t limit = 200) {
    return text ? std::string(text, ::strnlen(text, limit)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    bool system = false, unregister = false;
    std::string library;
    CLI::App app("Records the classes that LIBRARY serves in the per-user registry\n"
                 "($XDG_DATA_HOME/tervin/components.list), or with --system in the system-wide\n"
                 "one (<prefix>/share/tervin/components.list).",
                 kProgram);
    app.set_version_flag("--version", cli::versionLine(kProgram));
    app.add_flag("--system", system, "use the system-wide registry");
    app.add_flag("--unregister", unregister, "remove the library's classes instead");
    app.add_option("LIBRARY", library, "the component library (lib*.so)")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const auto rest = app.remaining();
        if (dynamic_cast<const CLI::ExtrasError*>(&e) && !rest.empty() && rest.front()[0] != '-') {
            return cli::reportBadCommandLine(kProgram, "only one LIBRARY, not also " + rest.front());
        }
        return cli::reportBadCommandLine(kProgram, cli::describeParseError(app, e));
    }

    const std::filesystem::path path = component::ComponentRegistry::recordedLibraryPath(library);
    try {
        // A FIFO would block the dynamic loader, and a file that someone else could have
        // replaced must not run here (least of all as root).
        component::openTrustedFile(path, "the library");
    } catch (const component::ComponentError& e) {
        return fail(e.what());
    }

    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return fail(std::string("cannot load ") + library + ": " + ::dlerror());
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<component::RegisterServerFn>(::dlsym(handle, entry));
    if (!fn) return fail(library + " is not a component library (it has no " + entry + ")");

    const std::string registry =
        system ? component::ComponentRegistry::systemRegistryPath().string() : std::string();
    std::array<char, 1024> message{};
    if (fn(registry.empty() ? nullptr : registry.c_str(), message.data(), message.size()) != 0) {
        message.back() = '\0';  // the library may have filled the buffer without one
        return fail(std::string(entry) + " failed: " + message.data());
    }

    auto description =
        reinterpret_cast<component::VersionFn>(::dlsym(handle, "ComponentDescription"));
    auto version = reinterpret_cast<component::VersionFn>(::dlsym(handle, "ComponentVersion"));
    std::cout << (unregister ? "unregistered " : "registered ") << path.string();
    if (description && version) {
        std::cout << " (" << boundedText(description()) << ", " << boundedText(version()) << ")";
    }
    std::cout << "\n";
    return 0;
}
