#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace component {

// A registry file maps class names ("Library.Class") to the absolute path of the shared
// library that serves them, one "name<TAB>path" record a line. There are two: the per-user
// one, read first, and the system-wide one under the install prefix, read after it.
using RegistryRecords = std::map<std::string, std::string, std::less<>>;

// $XDG_DATA_HOME/tervin/components.list (default ~/.local/share/...). Empty, and so never
// read, when the program runs with raised privileges (set-user-ID or set-group-ID).
std::filesystem::path userRegistryPath();
// <prefix>/share/tervin/components.list, the prefix being the folder above the running
// program's bin folder, so that an installed tree works wherever it was installed.
std::filesystem::path systemRegistryPath();

// The records of a registry's text; LF or CR LF line ends, '#' starts a comment line, a line
// without a name, a tab and a path is skipped.
RegistryRecords parseRegistry(std::string_view text);
// The text of a registry file holding `records`.
std::string formatRegistry(const RegistryRecords& records);

// Reads one registry file; a missing file (or an empty path) is an empty registry. Throws
// ComponentError for a file that cannot be read, is not a regular file or fails the trust
// rule (trusted_file.h).
RegistryRecords readRegistry(const std::filesystem::path& file);
// Replaces one registry file atomically (temporary file, then rename). A symbolic link is
// written through to its target and stays a link; the file keeps its mode.
void writeRegistry(const std::filesystem::path& file, const RegistryRecords& records);

// Adds or replaces records, or removes the records of `names` that point at `library`, under
// a lock so that concurrent registrations do not lose each other's records.
void addToRegistry(const std::filesystem::path& file, const std::vector<std::string>& names,
                   const std::string& library);
void removeFromRegistry(const std::filesystem::path& file, const std::vector<std::string>& names,
                        const std::string& library);

// The path to record for a library given as `library`: absolute, its folders resolved.
std::filesystem::path recordedLibraryPath(const std::filesystem::path& library);

}  // namespace component
