#pragma once

#include <cstddef>
#include <string>

namespace files {

// Output to a file descriptor collected in one buffer and written in large pieces. The first
// failed write is kept (errorNumber()); nothing more is written after it.
class OutputBuffer {
public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

    explicit OutputBuffer(int fd, std::size_t capacity = kDefaultCapacity);

    // Append output here, then call flushIfFull().
    std::string& text() { return m_text; }
    bool flushIfFull() { return m_text.size() < m_capacity || flush(); }
    // Writes everything collected; false once a write has failed.
    bool flush();

    bool failed() const { return m_errno != 0; }
    int errorNumber() const { return m_errno; }

private:
    int m_fd;
    std::size_t m_capacity;
    std::string m_text;
    int m_errno = 0;
};

}  // namespace files
