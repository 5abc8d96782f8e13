#include "platform/component/component_registry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <utility>

namespace component {

ComponentRegistry::ComponentRegistry()
    : m_userRegistry(UserRegistry::FollowsEnvironment),
      m_systemPath(systemRegistryPath().string()) {}

ComponentRegistry::ComponentRegistry(std::filesystem::path user, std::filesystem::path system)
    : m_userRegistry(UserRegistry::Fixed),
      m_systemPath(system.string()),
      m_userPath(user.string()) {}

void ComponentRegistry::CachedFile::refresh(const std::string& current) {
    struct stat st {};
    const bool nowExists = ::stat(current.c_str(), &st) == 0;
    const bool same =
        current == path && nowExists == exists &&
        (!nowExists || (st.st_dev == dev && st.st_ino == ino && st.st_mtim.tv_sec == mtime.tv_sec &&
                        st.st_mtim.tv_nsec == mtime.tv_nsec && st.st_ctim.tv_sec == ctime.tv_sec &&
                        st.st_ctim.tv_nsec == ctime.tv_nsec && st.st_size == size));
    if (same) return;
    // Read before anything is replaced: a file that cannot be read leaves no half-updated
    // entry that a later lookup would take for the new file.
    RegistryRecords read = nowExists ? readRegistry(current) : RegistryRecords{};
    path = current;
    exists = nowExists;
    records = std::move(read);
    if (nowExists) {
        dev = st.st_dev;
        ino = st.st_ino;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
        size = st.st_size;
    }
}

void ComponentRegistry::followEnvironment(bool due) {
    // The per-user path follows the environment, rebuilt only when the variables change, and
    // the privileges, checked when due.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (due || m_lastXdg != (xdg ? xdg : "") || m_lastHome != (home ? home : "")) {
        m_lastXdg = xdg ? xdg : "";
        m_lastHome = home ? home : "";
        m_userPath = userRegistryPath().string();
    }
}

std::optional<std::string> ComponentRegistry::lookup(std::string_view name) {
    std::lock_guard guard(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    const bool due = !m_lastCheck || now - *m_lastCheck >= kRecheckInterval;
    if (m_userRegistry == UserRegistry::FollowsEnvironment) followEnvironment(due);
    // The files are looked at again at most every kRecheckInterval, and at once when the
    // per-user path is another one: no system call on most creations.
    if (m_userPath != m_user.path || due) {
        m_user.refresh(m_userPath);
        m_system.refresh(m_systemPath);
        m_lastCheck = now;
    }
    if (const auto it = m_user.records.find(name); it != m_user.records.end()) return it->second;
    if (const auto it = m_system.records.find(name); it != m_system.records.end()) {
        return it->second;
    }
    return std::nullopt;
}

}  // namespace component
