#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace files {

// A file descriptor, closed with the object.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset();

private:
    int m_fd = -1;
};

// Where an output path leads: the folder (an O_PATH descriptor) and the last name in it, which
// is no symbolic link (it may not exist yet).
struct OutputPlace {
    Fd folder;
    std::string name;
};

// Follows `path` name by name. A symbolic link on the way is followed only where the kernel's
// fs.protected_symlinks would follow it, whatever that setting is: when its folder is not both
// sticky and writable by all, or the link belongs to the effective user, or to the folder's
// owner. So a link that another user planted in /tmp never leads our output into someone
// else's file. On failure returns nullopt with `error` naming the path and the reason.
std::optional<OutputPlace> findOutputPlace(const std::string& path, std::string& error);

// Opens the output file at `path` with `flags` (O_CREAT and the like allowed), links followed
// by the rule above and never by the kernel. On failure returns -1 with `error` set and errno
// kept from the failing call.
int openOutputFile(const std::string& path, int flags, mode_t mode, std::string& error);

// Whether two output paths lead to one file: the same file where it exists, else the same
// name in the same folder (a file still to be made). Paths that cannot be followed are one
// file when they are one path once spelled out ("a/../x.csv" and "x.csv").
bool sameOutputFile(const std::string& a, const std::string& b);

}  // namespace files
