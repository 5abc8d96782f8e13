// Feeds arbitrary byte arrays to ConvertTypeA of both decoders and checks the contract:
// a failure exactly when an index 8 to 13 is missing, otherwise "0" or a line ending in the
// one CR LF that the decoder appends.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "line_decoder.h"
#include "subscript_out_of_range.h"
#include "vx10_tables.h"
#include "vx90_tables.h"

namespace {

constexpr std::size_t kLongestLine = 4 + 11 + 2;  // label, eleven characters, CR LF

void check(tervin::LineDecoder& decoder, std::span<const std::uint8_t> frame) {
    bool failed = false;
    std::string result;
    try {
        result = decoder.ConvertTypeA(frame);
    } catch (const tervin::SubscriptOutOfRange&) {
        failed = true;
    }
    if (failed != (frame.size() < 14)) std::abort();
    if (failed || result == "0") return;
    if (result.size() < 2 || result.size() > kLongestLine) std::abort();
    if (result.compare(result.size() - 2, 2, "\r\n") != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Objects that live across inputs exercise the held line as a program that keeps one does.
    static tervin::LineDecoder keptVx90(tervin::vx90Tables()), keptVx10(tervin::vx10Tables());
    const std::span<const std::uint8_t> frame(data, size);
    tervin::LineDecoder freshVx90(tervin::vx90Tables()), freshVx10(tervin::vx10Tables());
    check(freshVx90, frame);
    check(freshVx10, frame);
    check(keptVx90, frame);
    check(keptVx10, frame);
    return 0;
}
