#include "component_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "component_error.h"

namespace component {
namespace fs = std::filesystem;
namespace {

constexpr const char* kRegistryFolder = "tervin";
constexpr const char* kRegistryFile = "components.list";

std::string systemError(const std::string& what, const fs::path& file) {
    return what + " " + file.string() + ": " + std::strerror(errno);
}

bool validField(std::string_view s) {
    return !s.empty() && s.find_first_of("\t\r\n") == std::string_view::npos;
}

// Holds an exclusive lock on "<registry>.lock" for a read-modify-write of the registry.
class RegistryLock {
public:
    explicit RegistryLock(const fs::path& file) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        const fs::path lockFile = file.string() + ".lock";
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) throw ComponentError(kFailed, systemError("cannot write the registry", lockFile));
        ::flock(m_fd, LOCK_EX);
    }
    ~RegistryLock() { ::close(m_fd); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int m_fd = -1;
};

// A registry file as last read, re-read when its identity or time stamp changes.
struct CachedFile {
    std::string path;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime{};
    off_t size = 0;
    ComponentRegistry::Records records;

    void refresh(const std::string& current) {
        struct stat st{};
        const bool nowExists = ::stat(current.c_str(), &st) == 0;
        const bool same = current == path && nowExists == exists &&
                          (!nowExists || (st.st_dev == dev && st.st_ino == ino &&
                                          st.st_mtim.tv_sec == mtime.tv_sec &&
                                          st.st_mtim.tv_nsec == mtime.tv_nsec &&
                                          st.st_size == size));
        if (same) return;
        path = current;
        exists = nowExists;
        records = nowExists ? ComponentRegistry::read(current) : ComponentRegistry::Records{};
        if (nowExists) {
            dev = st.st_dev;
            ino = st.st_ino;
            mtime = st.st_mtim;
            size = st.st_size;
        }
    }
};

}  // namespace

fs::path ComponentRegistry::userRegistryPath() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        base = fs::temp_directory_path();
    }
    return base / kRegistryFolder / kRegistryFile;
}

fs::path ComponentRegistry::systemRegistryPath() {
    // The program does not move while it runs: find the prefix once.
    static const fs::path path = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        const fs::path prefix = ec ? fs::path("/usr/local") : exe.parent_path().parent_path();
        return prefix / "share" / kRegistryFolder / kRegistryFile;
    }();
    return path;
}

ComponentRegistry::Records ComponentRegistry::read(const fs::path& file) {
    Records records;
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) return records;
    std::ifstream in(file);
    if (!in) throw ComponentError(kFailed, systemError("cannot read the registry", file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        records[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return records;
}

void ComponentRegistry::write(const fs::path& file, const Records& records) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        throw ComponentError(kFailed, "cannot write the registry " + file.string() + ": " +
                                          ec.message());
    }
    std::ostringstream text;
    text << "# class name<TAB>absolute path of the library that serves it\n";
    for (const auto& [name, path] : records) text << name << '\t' << path << '\n';
    const std::string data = text.str();

    const fs::path temp = file.string() + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw ComponentError(kFailed, systemError("cannot write the registry", file));
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) &&
                         ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        errno = written ? errno : savedErrno;
        const std::string message = systemError("cannot write the registry", file);
        ::unlink(temp.c_str());
        throw ComponentError(kFailed, message);
    }
}

void ComponentRegistry::add(const fs::path& file, const std::vector<std::string>& names,
                            const std::string& library) {
    if (!fs::path(library).is_absolute() || !validField(library)) {
        throw ComponentError(kFailed, "only absolute library paths are recorded: " + library);
    }
    RegistryLock lock(file);
    Records records = read(file);
    for (const auto& name : names) {
        if (!validField(name)) throw ComponentError(kFailed, "invalid class name: " + name);
        records[name] = library;
    }
    write(file, records);
}

void ComponentRegistry::remove(const fs::path& file, const std::vector<std::string>& names,
                               const std::string& library) {
    RegistryLock lock(file);
    Records records = read(file);
    bool changed = false;
    for (const auto& name : names) {
        const auto it = records.find(name);
        if (it != records.end() && it->second == library) {
            records.erase(it);
            changed = true;
        }
    }
    if (changed) write(file, records);
}

std::optional<std::string> ComponentRegistry::lookup(std::string_view name) {
    static std::mutex mutex;
    static CachedFile user, system;
    // The per-user path follows the environment; rebuilt only when the variables change.
    static std::string lastXdg, lastHome, userPath;
    static const std::string systemPath = systemRegistryPath().string();
    static std::chrono::steady_clock::time_point lastCheck;

    std::lock_guard guard(mutex);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (userPath.empty() || lastXdg != (xdg ? xdg : "") || lastHome != (home ? home : "")) {
        lastXdg = xdg ? xdg : "";
        lastHome = home ? home : "";
        userPath = userRegistryPath().string();
    }
    // The files are looked at again at most every kRecheckInterval, and at once when the
    // per-user path is another one: no system call on most creations.
    const auto now = std::chrono::steady_clock::now();
    if (userPath != user.path || now - lastCheck >= kRecheckInterval) {
        user.refresh(userPath);
        system.refresh(systemPath);
        lastCheck = now;
    }
    if (const auto it = user.records.find(name); it != user.records.end()) return it->second;
    if (const auto it = system.records.find(name); it != system.records.end()) return it->second;
    return std::nullopt;
}

}  // namespace component
