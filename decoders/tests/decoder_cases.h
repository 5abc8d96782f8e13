#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "decoders/common/decoder_tables.h"

namespace decoders::test {

// The expected result for a line: the line with CR LF, or "0" as it is.
std::string withTerminator(std::string_view line);

// One decoding case: a frame (support::decoderFrame: 11 display characters give the long form,
// 6 the short form) and the line a fresh decoder gives for it.
struct Case {
    const char* name;
    std::uint8_t status, group, function;
    std::string display;
    std::string line;  // expected, without CR LF; "0" for nothing to show
};

// Decodes each case with a new decoder on `tables`; a failure names the case.
void expectCases(const DecoderTables& tables, std::initializer_list<Case> cases);

}  // namespace decoders::test
