#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace decoders {

// One display character: a byte of the frame taken code for code, or the empty text
// for an index that the frame does not have. `asRead` tells a character the meter sent (it may
// have moved to another cell) from one a decoding rule wrote.
struct Cell {
    char ch = 0;
    bool present = false;
    bool asRead = false;

    bool is(char c) const { return present && ch == c; }
    void set(char c) {
        ch = c;
        present = true;
        asRead = false;
    }
};

// The display field of a measurement frame: characters 8 to 18, addressed by frame index.
class DisplayField {
public:
    static constexpr int kFirst = 8;
    static constexpr int kLast = 18;

    // Reads indices 8 to 13 (throws SubscriptOutOfRange when one is missing), then 14 to 18
    // (a missing one is the empty text).
    explicit DisplayField(std::span<const std::uint8_t> frame);

    Cell& at(int index) { return m_cells[static_cast<std::size_t>(index - kFirst)]; }
    const Cell& at(int index) const { return m_cells[static_cast<std::size_t>(index - kFirst)]; }

    void appendTo(std::string& line, int index) const {
        const Cell& c = at(index);
        if (c.present) line.push_back(c.ch);
    }
    // As appendTo; also sets bit i of `readMask` when line[i] is a character as read (i < 32).
    void appendTo(std::string& line, int index, std::uint32_t& readMask) const {
        const Cell& c = at(index);
        if (!c.present) return;
        if (c.asRead && line.size() < 32) readMask |= std::uint32_t{1} << line.size();
        line.push_back(c.ch);
    }

private:
    std::array<Cell, kLast - kFirst + 1> m_cells{};
};

}  // namespace decoders
