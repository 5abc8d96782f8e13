#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component/registry_file.h"

namespace component {

// Looks class names up in two registry files (registry_file.h): the per-user one first, then
// the system-wide one. Keeps what it read: the files are checked for changes at most every
// kRecheckInterval (at once when the per-user path changes) and re-read only when they
// changed, so a registration by another process is seen at the latest that long after it.
// Safe to use from several threads.
class ComponentRegistry {
public:
    static constexpr std::chrono::milliseconds kRecheckInterval{100};

    // The per-user registry that the environment names at the time of each lookup
    // (XDG_DATA_HOME, HOME; none with raised privileges), then the system-wide one.
    ComponentRegistry();
    // Two given files, `user` read first; an empty path is no file.
    ComponentRegistry(std::filesystem::path user, std::filesystem::path system);

    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The library path recorded for `name`, or none. Throws ComponentError when a registry
    // file cannot be read or is refused.
    std::optional<std::string> lookup(std::string_view name);

private:
    enum class UserRegistry { FollowsEnvironment, Fixed };

    // A registry file as last read, re-read when its identity or time stamp changes.
    struct CachedFile {
        std::string path;
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::timespec mtime{};
        std::timespec ctime{};  // changes with the owner and the mode too
        off_t size = 0;
        RegistryRecords records;

        // Reads `current` again if it is another file or changed; left as it was on an error.
        void refresh(const std::string& current);
    };

    void followEnvironment(bool due);

    const UserRegistry m_userRegistry;
    const std::string m_systemPath;

    std::mutex m_mutex;
    std::string m_userPath;
    // The environment m_userPath was worked out from (UserRegistry::FollowsEnvironment).
    std::string m_lastXdg, m_lastHome;
    std::optional<std::chrono::steady_clock::time_point> m_lastCheck;  // none: never looked
    CachedFile m_user, m_system;
};

}  // namespace component
