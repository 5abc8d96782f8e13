#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decoder_tables.h"

namespace tervin {

class DisplayField;

// The decoding skeleton shared by every meter family: reads the frame, runs the label stage,
// builds the normal or limit line from the family's tables, rejects unusable lines, keeps the
// held line and appends CR LF. Plain C++: no I/O, no Qt.
class LineDecoder {
public:
    explicit LineDecoder(const DecoderTables& tables) : m_tables(tables) {}

    // Returns the reading line with CR LF, or "0" without a terminator for a frame without a
    // usable reading. Throws SubscriptOutOfRange when the frame lacks one of the indices 8 to 13.
    // Each byte of the result is one character, code for code.
    std::string ConvertTypeA(std::span<const std::uint8_t> byteBuffer);

    const std::string& heldLine() const { return m_heldLine; }

private:
    std::string_view applyLabelStage(DisplayField& field, std::uint8_t group,
                                     std::uint8_t function) const;
    std::string buildNormalLine(DisplayField& field, std::string_view label) const;
    std::string buildLimitLine(const DisplayField& field, std::string_view label,
                               std::uint8_t group, std::uint8_t function) const;

    const DecoderTables& m_tables;
    std::string m_heldLine;  // HeldLine
};

}  // namespace tervin
