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

    // $XDG_DATA_HOME/tervin/components.list (default ~/.local/share/...). Empty, and so never
    // read, when the program runs with raised privileges (set-user-ID or set-group-ID).
    static std::filesystem::path userRegistryPath();
    // <prefix>/share/tervin/components.list, the prefix being the folder above the running
    // program's bin folder, so that an installed tree works wherever it was installed.
    static std::filesystem::path systemRegistryPath();

    // The records of a registry's text; LF or CR LF line ends, '#' starts a comment line, a
    // line without a name, a tab and a path is skipped.
    static Records parse(std::string_view text);
    // The text of a registry file holding `records`.
    static std::string format(const Records& records);

    // Reads one registry file; a missing file (or an empty path) is an empty registry. Throws
    // ComponentError for a file that cannot be read, is not a regular file or fails the trust
    // rule (trusted_file.h).
    static Records read(const std::filesystem::path& file);
    // Replaces one registry file atomically (temporary file, then rename). A symbolic link is
    // written through to its target and stays a link; the file keeps its mode.
    static void write(const std::filesystem::path& file, const Records& records);

    // Adds or replaces records, or removes the records of `names` that point at `library`,
    // under a lock so that concurrent registrations do not lose each other's records.
    static void add(const std::filesystem::path& file, const std::vector<std::string>& names,
                    const std::string& library);
    static void remove(const std::filesystem::path& file, const std::vector<std::string>& names,
                       const std::string& library);

    // The path to record for a library given as `library`: absolute, its folders resolved.
    static std::filesystem::path recordedLibraryPath(const std::filesystem::path& library);

    // The library path recorded for `name`: per-user registry first, then system-wide.
    // The files are checked for changes at most every kRecheckInterval (at once when the
    // per-user path changes with the environment) and re-read only when they changed, so a
    // registration by another process is seen at the latest that long after it.
    static std::optional<std::string> lookup(std::string_view name);
    static constexpr std::chrono::milliseconds kRecheckInterval{100};
};

}  // namespace component
