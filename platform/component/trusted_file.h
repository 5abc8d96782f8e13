#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

namespace component {

// The trust rule for registry files and component libraries, as sudo and OpenSSH apply it
// to their plug-ins: the file must be a regular file, owned by root or by the running
// (effective) user, and writable by neither its group nor others. Anything else could be
// replaced by someone the program must not run code for.

// An open file descriptor, closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Why `st` fails the trust rule for the running user; empty when it passes.
std::string_view untrustedReason(const struct stat& st, std::string& buffer);

// Opens `file` for reading without waiting on it (a FIFO or a device never blocks the
// caller) and checks it against the trust rule. `what` names the kind of file in messages
// ("the registry", "the library"). Throws ComponentError naming the file and the reason.
// With `missingIsEmpty`, a file that does not exist gives an empty FileDescriptor instead.
FileDescriptor openTrustedFile(const std::filesystem::path& file, std::string_view what,
                               bool missingIsEmpty = false);

// True when the program runs with raised privileges: set-user-ID or set-group-ID, or any
// other reason the kernel marks the start as secure (file capabilities).
bool runsWithRaisedPrivileges();

}  // namespace component
