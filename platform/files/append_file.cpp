#include "platform/files/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {
namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

AppendFile::~AppendFile() {
    close();
}

bool AppendFile::open(const std::string& path, std::string_view header, std::string& error,
                      Existing existing) {
    close();
    // Non-blocking, so that a FIFO without a reader fails at once instead of waiting.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK |
                                            O_NOCTTY,
                          0644);
    if (fd < 0) {
        error = path + ": " + (errno == ENXIO ? std::string("not a regular file") : reason(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);  // plain blocking writes from here on
    if (info.st_size > 0 && existing == Existing::SameHeader) {
        std::string start(header.size(), '\0');
        const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const ssize_t got = reader >= 0 ? ::pread(reader, start.data(), start.size(), 0) : -1;
        if (reader >= 0) ::close(reader);
        if (got != static_cast<ssize_t>(start.size()) || start != header) {
            error = path + ": its first line is not \"" +
                    std::string(header.substr(0, header.find('\n'))) +
                    "\": written by another program or version; choose another file";
            ::close(fd);
            return false;
        }
    }
    m_fd = fd;
    m_path = path;
    if (info.st_size == 0) return header.empty() || append(header, error);

    char last = '\n';
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (reader >= 0) {
        if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
        ::close(reader);
    }
    return last == '\n' || append("\n", error);
}

bool AppendFile::append(std::string_view text, std::string& error) {
    if (m_fd < 0) {
        error = m_path + ": not open";
        return false;
    }
    struct stat before {};
    const bool sized = ::fstat(m_fd, &before) == 0;
    ssize_t written = -1;
    do {
        written = ::write(m_fd, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(text.size())) {
        m_dirty = true;
        return true;
    }
    const int cause = written < 0 ? errno : ENOSPC;
    if (written > 0 && sized) {
        // Take the partial piece back, so the file still ends with a whole one.
        if (::ftruncate(m_fd, before.st_size) != 0) {
            // Nothing more can be done; the reader sees a cut-off last line.
        }
    }
    error = m_path + ": " + reason(cause);
    return false;
}

void AppendFile::sync() {
    if (m_fd < 0 || !m_dirty) return;
    ::fdatasync(m_fd);
    m_dirty = false;
}

void AppendFile::close() {
    if (m_fd < 0) return;
    sync();
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace files
