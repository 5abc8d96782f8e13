#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/common/decoder_tables.h"

namespace decoders::test {

// A measurement frame as the meter sends it: status, function and group bytes, and the display
// field from index 8 on. A display of 11 characters gives the 22-byte long form (19 to 21 zero);
// 6 characters give the 14-byte short form.
std::vector<std::uint8_t> frame(std::uint8_t status, std::uint8_t group, std::uint8_t function,
                                std::string_view display);

// The expected result for a line: the line with CR LF, or "0" as it is.
std::string withTerminator(std::string_view line);

// One decoding case: a frame and the line a fresh decoder gives for it.
struct Case {
    const char* name;
    std::uint8_t status, group, function;
    std::string display;
    std::string line;  // expected, without CR LF; "0" for nothing to show
};

// Decodes each case with a new decoder on `tables`; a failure names the case.
void expectCases(const DecoderTables& tables, std::initializer_list<Case> cases);

}  // namespace decoders::test
