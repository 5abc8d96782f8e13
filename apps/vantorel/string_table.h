#pragma once

#include <QString>
#include <cstddef>
#include <span>
#include <string_view>

namespace vantorel {

struct StringEntry {
    unsigned id = 0;
    std::string_view text;  // UTF-8
};

// A numbered table of texts, loaded by id into a caller's byte buffer that also holds the
// terminating zero, as resource strings are.
class StringTable {
public:
    static constexpr std::size_t kCaptionBufferSize = 100;

    constexpr explicit StringTable(std::span<const StringEntry> entries) : m_entries(entries) {}

    // The program's own table: ids 0-9 English, 100-109 Japanese.
    static const StringTable& program();

    // Copies the text of `id` into `buffer` and terminates it. A text longer than
    // buffer.size() - 1 bytes is cut there, and further back to the start of a character
    // that the cut would split, so the result is always whole UTF-8. Returns the number of
    // bytes copied without the terminator; 0 with an empty text for a missing id, and 0
    // with nothing written for an empty buffer.
    std::size_t load(unsigned id, std::span<char> buffer) const;

    // The text of `id` loaded into a buffer of kCaptionBufferSize bytes; empty if missing.
    QString caption(unsigned id) const;

private:
    std::span<const StringEntry> m_entries;
};

}  // namespace vantorel
