#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The text format of a link journal, one entry a line:
//   <direction> <time> <bytes as hex, one blank between bytes>
// where direction is "request" (sent to the meter), "received" (read from the port, in the
// pieces it was read), "discarded" (thrown away unused: left waiting before a request, or the
// rest of a dropped reply) or "reply" (the whole frame handed to the decoder). Blank lines and
// lines starting with '#' are notes.
class JournalFormat {
public:
    enum class Direction { Request, Received, Discarded, Reply };

    struct Entry {
        Direction direction = Direction::Request;
        std::string time;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Entry&) const = default;
    };

    static std::string_view keyword(Direction direction);
    // The first lines of a new journal: what the columns are.
    static std::string header();
    // One line, '\n' included.
    static std::string formatEntry(const Entry& entry);
    // A note line "# <time> <text>\n"; line breaks in the text become blanks.
    static std::string formatNote(std::string_view time, std::string_view text);
    // An entry; nullopt with `error` empty for a blank or note line, nullopt with `error` set
    // when the line is neither.
    static std::optional<Entry> parseLine(std::string_view line, std::string& error);
    // The same into `entry`, reusing its storage: true for an entry; false with `error` empty
    // for a blank or note line, false with `error` set when the line is neither.
    static bool parseLine(std::string_view line, Entry& entry, std::string& error);
};

}  // namespace formats
