#include "platform/component/registry_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/component/component_error.h"
#include "platform/component/trusted_file.h"

namespace component {
namespace fs = std::filesystem;
namespace {

constexpr const char* kRegistryFolder = "tervin";
constexpr const char* kRegistryFile = "components.list";
// A registry holds a handful of records; anything far larger is not one.
constexpr std::size_t kLargestRegistry = 1 << 20;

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
        if (m_fd < 0)
            throw ComponentError(kFailed, systemError("cannot write the registry", lockFile));
        ::flock(m_fd, LOCK_EX);
    }
    ~RegistryLock() { ::close(m_fd); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    int m_fd = -1;
};

// The file a registry path finally names: symbolic links are followed (also one whose target
// does not exist yet), so that writing replaces the target and the link stays a link.
fs::path followLinks(const fs::path& file) {
    fs::path path = fs::absolute(file);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// A registry to write; the per-user one is empty for a program with raised privileges.
const fs::path& requireRegistry(const fs::path& file) {
    if (file.empty()) {
        throw ComponentError(kFailed,
                             "no registry file: a program with raised privileges does "
                             "not use the per-user registry");
    }
    return file;
}

// Blocks the signals that end a program from a terminal or a service manager for as long as
// the object lives, so that a temporary file is always renamed or removed; a signal that
// arrives meanwhile is delivered when the object goes.
class DeferredSignals {
public:
    DeferredSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &m_saved);
    }
    ~DeferredSignals() { ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

private:
    sigset_t m_saved;
};

// A uniquely named temporary file beside the registry ("<name>.tmp.XXXXXX"), removed unless
// it was renamed into place. Unique names keep stale ones of an earlier, killed run out of
// the way.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& beside) : m_path(beside.string() + ".tmp.XXXXXX") {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        if (m_fd < 0) m_path.clear();
    }
    ~TemporaryFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    bool renameTo(const fs::path& file) {
        if (::rename(m_path.c_str(), file.c_str()) != 0) return false;
        m_path.clear();
        return true;
    }

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace

fs::path userRegistryPath() {
    // A set-user-ID program must not run what the invoking user's environment points at.
    if (runsWithRaisedPrivileges()) return {};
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

fs::path systemRegistryPath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path prefix = ec ? fs::path("/usr/local") : exe.parent_path().parent_path();
    return prefix / "share" / kRegistryFolder / kRegistryFile;
}

RegistryRecords parseRegistry(std::string_view text) {
    RegistryRecords records;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
        records[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    return records;
}

std::string formatRegistry(const RegistryRecords& records) {
    std::string text = "# class name<TAB>absolute path of the library that serves it\n";
    for (const auto& [name, path] : records) {
        text += name;
        text += '\t';
        text += path;
        text += '\n';
    }
    return text;
}

RegistryRecords readRegistry(const fs::path& file) {
    if (file.empty()) return {};
    const FileDescriptor fd = openTrustedFile(file, "the registry", true);
    if (!fd) return {};
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw ComponentError(kFailed, systemError("cannot read the registry", file));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kLargestRegistry) {
            throw ComponentError(kFailed, "cannot read the registry " + file.string() +
                                              ": it is larger than " +
                                              std::to_string(kLargestRegistry) + " bytes");
        }
    }
    return parseRegistry(text);
}

void writeRegistry(const fs::path& registry, const RegistryRecords& records) {
    const fs::path file = followLinks(requireRegistry(registry));
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        throw ComponentError(
            kFailed, "cannot write the registry " + registry.string() + ": " + ec.message());
    }
    const std::string data = formatRegistry(records);
    // The file keeps its mode (a registry kept private stays private); a new one gets 644.
    struct stat st {};
    mode_t mode = 0644;
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            throw ComponentError(kFailed, "cannot write the registry " + registry.string() +
                                              ": it is a directory, not a regular file");
        }
        mode = st.st_mode & 07777;
    }

    const DeferredSignals deferred;
    TemporaryFile temp(file);
    if (temp.fd() < 0)
        throw ComponentError(kFailed, systemError("cannot write the registry", registry));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(temp.fd(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw ComponentError(kFailed, systemError("cannot write the registry", registry));
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(temp.fd(), mode) != 0 || ::fsync(temp.fd()) != 0 || !temp.close() ||
        !temp.renameTo(file)) {
        throw ComponentError(kFailed, systemError("cannot write the registry", registry));
    }
}

fs::path recordedLibraryPath(const fs::path& library) {
    // The folders are resolved as the kernel resolves them: "lib/../x.so" through a linked
    // folder "lib" names x.so beside the link's target, which lexical normalisation gets
    // wrong. The file name itself is kept even when it is a link, so that a record made
    // through the versioned link (libtervin2.so.1) follows it to whatever file an update of
    // the package puts behind it.
    const fs::path absolute = fs::absolute(library);
    const fs::path name = absolute.filename();
    std::error_code ec;
    if (name.empty() || name == "." || name == "..") {
        const fs::path folder = fs::canonical(absolute, ec);  // names a folder, not a library
        return ec ? absolute.lexically_normal() : folder;
    }
    const fs::path folder = fs::canonical(absolute.parent_path(), ec);
    return ec ? absolute.lexically_normal() : folder / name;
}

void addToRegistry(const fs::path& file, const std::vector<std::string>& names,
                   const std::string& library) {
    if (!fs::path(library).is_absolute() || !validField(library)) {
        throw ComponentError(kFailed, "only absolute library paths are recorded: " + library);
    }
    const fs::path target = followLinks(requireRegistry(file));
    RegistryLock lock(target);
    RegistryRecords records = readRegistry(target);
    for (const auto& name : names) {
        if (!validField(name)) throw ComponentError(kFailed, "invalid class name: " + name);
        records[name] = library;
    }
    writeRegistry(target, records);
}

void removeFromRegistry(const fs::path& file, const std::vector<std::string>& names,
                        const std::string& library) {
    const fs::path target = followLinks(requireRegistry(file));
    RegistryLock lock(target);
    RegistryRecords records = readRegistry(target);
    bool changed = false;
    for (const auto& name : names) {
        const auto it = records.find(name);
        if (it != records.end() && it->second == library) {
            records.erase(it);
            changed = true;
        }
    }
    if (changed) writeRegistry(target, records);
}

}  // namespace component
