#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace component {

// Maps class names ("Library.Class") to the absolute path of the shared library that serves
// them. Two registry files: the per-user one, read first, and the system-wide one under the
// install prefix, read after it. A file holds one "name<TAB>path" record a line.
class ComponentRegistry {
public:
    using Records = std::map<std::string, std::string, std::less<>>;

    // $XDG_DATA_HOME/tervin/components.list (default ~/.local/share/...).
    static std::filesystem::path userRegistryPath();
    // <prefix>/share/tervin/components.list, the prefix being the folder above the running
    // program's bin folder, so that an installed tree works wherever it was installed.
    static std::filesystem::path systemRegistryPath();

    // Reads one registry file; a missing file is an empty registry. Throws ComponentError for a
    // file that cannot be read.
    static Records read(const std::filesystem::path& file);
    // Replaces one registry file atomically (temporary file, then rename).
    static void write(const std::filesystem::path& file, const Records& records);

    // Adds or replaces records, or removes the records of `names` that point at `library`,
    // under a lock so that concurrent registrations do not lose each other's records.
    static void add(const std::filesystem::path& file, const std::vector<std::string>& names,
                    const std::string& library);
    static void remove(const std::filesystem::path& file, const std::vector<std::string>& names,
                       const std::string& library);

    // The library path recorded for `name`: per-user registry first, then system-wide.
    // The files are checked for changes at most every kRecheckInterval (at once when the
    // per-user path changes with the environment) and re-read only when they changed, so a
    // registration by another process is seen at the latest that long after it.
    static std::optional<std::string> lookup(std::string_view name);
    static constexpr std::chrono::milliseconds kRecheckInterval{100};
};

}  // namespace component
