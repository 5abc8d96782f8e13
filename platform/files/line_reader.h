#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace files {

// Reads a file descriptor line by line through one buffer of fixed size: large reads, no
// allocation per line, memory bounded whatever the input. A line longer than the buffer is
// skipped to its end and reported as too long.
class LineReader {
public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

    enum class Result {
        Line,     // `line` holds the next line without its '\n'
        TooLong,  // a line longer than capacity() was skipped
        End,      // end of input
        Error,    // a read failed; errorNumber() says why
    };

    explicit LineReader(int fd, std::size_t capacity = kDefaultCapacity);

    // The view stays valid until the next call.
    Result next(std::string_view& line);

    std::size_t capacity() const { return m_buffer.size(); }
    int errorNumber() const { return m_errno; }
    // Called before each read(2), which may wait for more input (e.g. to flush output).
    void setBeforeRead(std::function<void()> beforeRead) { m_beforeRead = std::move(beforeRead); }

private:
    // Reads more after m_end; false at end of input or on an error.
    bool fill();

    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;  // first byte not yet handed out
    std::size_t m_end = 0;    // end of the bytes read
    bool m_atEnd = false;
    int m_errno = 0;
    std::function<void()> m_beforeRead;
};

}  // namespace files
