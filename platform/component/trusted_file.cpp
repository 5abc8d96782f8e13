/*
 * Opens registry files and component libraries read-only and refuses any file that is not a
 * regular file or that fails the ownership and write-permission rule, throwing ComponentError with
 * the file and the reason. openTrustedFile opens first, with O_NONBLOCK so a FIFO or device cannot
 * stall the open, and then runs every check through fstat on that same descriptor. The checks
 * therefore judge the object actually opened, and the descriptor it returns is the one that
 * passed.
 */
#include "platform/component/trusted_file.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/component/component_error.h"

namespace component {
namespace {

// Why a file that is not a regular one is refused: what it is instead.
std::string notRegularReason(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : nullptr;
    return kind ? std::string("it is ") + kind + ", not a regular file"
                : std::string("it is not a regular file");
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
}

// Only the uid message is built in `buffer`, so the returned view is valid only while the caller's
// buffer lives; the other reasons are string literals.
std::string_view untrustedReason(const struct stat& st, std::string& buffer) {
    const uid_t self = ::geteuid();
    // Ownership is checked first: a file owned by uid 1000 is refused for a process running as uid
    // 1001 even with mode 0644, while a root-owned file passes for any user.
    if (st.st_uid != 0 && st.st_uid != self) {
        buffer = "it is owned by uid " + std::to_string(st.st_uid) +
                 ", neither root nor the running user (uid " + std::to_string(self) + ")";
        return buffer;
    }
    // Others are tested before group, so mode 0666 reports "writable by others".
    if (st.st_mode & S_IWOTH) return "it is writable by others";
    if (st.st_mode & S_IWGRP) return "it is writable by its group";
    return {};
}

FileDescriptor openTrustedFile(const std::filesystem::path& file, std::string_view what,
                               bool missingIsEmpty) {
    const auto refuse = [&](const std::string& reason) {
        return ComponentError(kFailed, "refusing " + std::string(what) + " " + file.string() +
                                           ": " + reason);
    };
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        // A missing file yields a descriptor of -1 that callers test with operator bool; other
        // errors such as EACCES throw even with `missingIsEmpty`.
        if (errno == ENOENT && missingIsEmpty) return fd;
        throw ComponentError(kFailed, "cannot read " + std::string(what) + " " + file.string() +
                                          ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw ComponentError(kFailed, "cannot read " + std::string(what) + " " + file.string() +
                                          ": " + std::strerror(errno));
    }
    // Gives messages such as "refusing the library /x: it is a directory, not a regular file".
    if (!S_ISREG(st.st_mode)) throw refuse(notRegularReason(st.st_mode));
    std::string buffer;
    if (const auto reason = untrustedReason(st, buffer); !reason.empty()) {
        throw refuse(std::string(reason));
    }
    // Reads from here on may block as for any regular file.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Returned by move construction, since move assignment is deleted.
    return fd;
}

bool runsWithRaisedPrivileges() {
    // AT_SECURE also covers starts where the real and effective ids match but the kernel still
    // flags a secure start.
    return ::getuid() != ::geteuid() || ::getgid() != ::getegid() || ::getauxval(AT_SECURE) != 0;
}

}  // namespace component
