#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decoders/common/decoder_tables.h"

namespace decoders {

class DisplayField;

// A decoder's whole answer for a frame without a usable reading (no line terminator follows).
inline constexpr std::string_view kNothingToShow = "0";

// A decoder's result with what the stages did to it.
struct DecodedLine {
    std::string line;  // the reading line with CR LF, or "0" without a terminator
    // The line is a limit line: the frame's status byte is not 0, or the line held from such a
    // frame replaced this one.
    bool limit = false;
    bool held = false;         // the line is the one held from an earlier frame
    bool substituted = false;  // the temperature substitution replaced the line
    // Bit i set: line[i] is a display character as the meter sent it (not written by a rule,
    // not fixed text). Always 0 for "0" and for a held line.
    std::uint32_t readMask = 0;
};

// The decoding skeleton shared by every meter family: reads the frame, runs the label stage,
// builds the normal or limit line from the family's tables, rejects unusable lines, keeps the
// held line and appends CR LF. Plain C++: no I/O, no Qt.
class LineDecoder {
public:
    explicit LineDecoder(const DecoderTables& tables) : m_tables(tables) {}

    // Returns the reading line with CR LF, or "0" without a terminator for a frame without a
    // usable reading. Throws SubscriptOutOfRange when the frame lacks one of the indices 8 to 13.
    // Each byte of the line is one character, code for code.
    DecodedLine decode(std::span<const std::uint8_t> byteBuffer);

    const std::string& heldLine() const { return m_heldLine; }

private:
    std::string_view applyLabelStage(DisplayField& field, std::uint8_t group,
                                     std::uint8_t function) const;
    std::string buildNormalLine(DisplayField& field, std::string_view label,
                                std::uint32_t& readMask) const;
    std::string buildLimitLine(const DisplayField& field, std::string_view label,
                               std::uint8_t group, std::uint8_t function,
                               std::uint32_t& readMask) const;

    const DecoderTables& m_tables;
    std::string m_heldLine;  // HeldLine
};

}  // namespace decoders
