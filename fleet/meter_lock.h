#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fleet {

// One publishing logger per meter id on a host: two would share the MQTT client id, and the
// broker would close one connection for the other over and over, their readings mixed on one
// topic. The lock is a file named after the meter id, held with flock() for the life of the
// process and holding its pid; the kernel releases it when the process ends, however it ends,
// so a file left behind by a dead process blocks nothing.
class MeterLock {
public:
    ~MeterLock();
    MeterLock(const MeterLock&) = delete;
    MeterLock& operator=(const MeterLock&) = delete;

    // Takes the lock for `meterId` in `folder` (created, mode 0700, when missing); nullptr and a
    // message for the user when another process holds it (naming its pid and the file) or the
    // file cannot be made.
    static std::unique_ptr<MeterLock> acquire(std::string_view meterId, const std::string& folder,
                                              std::string& error);

    // Where the locks live: $XDG_RUNTIME_DIR/lodrix-log for a user's session; for a system
    // service without it, /run/lodrix-log when that can be made or written, else
    // /tmp/lodrix-log-<uid>.
    static std::string defaultFolder();

    const std::string& path() const { return m_path; }

private:
    MeterLock(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    std::string m_path;
};

}  // namespace fleet
