#include "fleet/meter_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "fleet/home_assistant.h"
#include "formats/shown_text.h"

namespace fleet {
namespace {

// A folder of our own: made when missing; true when it is a folder that we own, that no one
// else may write in, and that is not a link (the fallback lies in /tmp, where another user could
// have made the folder first to hold our locks).
bool usableFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        errno = EPERM;
        return false;
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string readPid(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == 0)) pid.pop_back();
    return pid.find_first_not_of("0123456789") == pid.npos ? pid : std::string();
}

}  // namespace

MeterLock::~MeterLock() {
    // The file stays: removing it could race with another process that just opened it.
    ::close(m_fd);
}

std::string MeterLock::defaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && usableFolder(runtime)) {
        const std::string folder = std::string(runtime) + "/lodrix-log";
        if (usableFolder(folder)) return folder;
    }
    if (usableFolder("/run/lodrix-log")) return "/run/lodrix-log";
    return "/tmp/lodrix-log-" + std::to_string(::getuid());
}

std::unique_ptr<MeterLock> MeterLock::acquire(std::string_view meterId, const std::string& folder,
                                              std::string& error) {
    const std::string shownFolder = formats::shownText(folder, 200);
    if (!usableFolder(folder)) {
        error = "cannot use the lock folder " + shownFolder + ": " + std::strerror(errno);
        return nullptr;
    }
    const std::string path = folder + "/" + readableId(meterId, 64) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot open the lock file " + formats::shownText(path, 300) + ": " +
                std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        const std::string pid = readPid(fd);
        ::close(fd);
        if (cause == EWOULDBLOCK) {
            error = "another lodrix-log" + (pid.empty() ? std::string() : " (pid " + pid + ")") +
                    " already publishes the meter id \"" + formats::shownText(meterId, 200) +
                    "\" from this host (it holds " + formats::shownText(path, 300) +
                    "); give each logger its own --meter-id";
        } else {
            error = "cannot lock " + formats::shownText(path, 300) + ": " + std::strerror(cause);
        }
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the pid; only the message to a second logger is the poorer.
    }
    return std::unique_ptr<MeterLock>(new MeterLock(fd, path));
}

}  // namespace fleet
