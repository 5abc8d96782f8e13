// Feeds arbitrary byte arrays to both decoders and checks the contract: a failure exactly when
// an index 8 to 13 is missing, otherwise "0" or a line ending in the one CR LF that the decoder
// appends. The typed reading of every result keeps its own contract: a value only with a label,
// in range and finite; nothing at all for "0"; no exception from typeReading for any line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "decoders/common/line_decoder.h"
#include "decoders/common/subscript_out_of_range.h"
#include "decoders/reading/typed_reading.h"
#include "decoders/vx10/vx10_tables.h"
#include "decoders/vx90/vx90_tables.h"

namespace {

constexpr std::size_t kLongestLine = 4 + 11 + 2;  // label, eleven characters, CR LF

void checkTyped(const decoders::TypedReading& r, std::string_view line) {
    if (r.line != line) std::abort();
    if (r.value && (r.label.empty() || r.overload || !std::isfinite(*r.value))) std::abort();
    if (r.value && (r.unit.empty() || !r.quantity || r.text.empty())) std::abort();
    if (r.label.empty() && (r.quantity || r.coupling || !r.unit.empty() || r.value)) std::abort();
    if (line == "0" && (!r.label.empty() || r.quantity || r.coupling || !r.unit.empty() ||
                        r.value || r.overload || !r.text.empty())) {
        std::abort();
    }
}

void check(decoders::LineDecoder& decoder, decoders::MeterFamily family,
           std::span<const std::uint8_t> frame) {
    bool failed = false;
    std::string result;
    try {
        result = decoder.decode(frame).line;
    } catch (const decoders::SubscriptOutOfRange&) {
        failed = true;
    }
    if (failed != (frame.size() < 14)) std::abort();

    // typeReading takes any line, also one that no decoder gives for this frame.
    try {
        checkTyped(decoders::typeReading(family, frame, result), result);
    } catch (...) {
        std::abort();
    }
    if (failed || result == "0") return;
    if (result.size() < 2 || result.size() > kLongestLine) std::abort();
    if (result.compare(result.size() - 2, 2, "\r\n") != 0) std::abort();
}

void checkMeasured(decoders::MeterFamily family, std::span<const std::uint8_t> frame) {
    bool failed = false;
    try {
        const decoders::TypedReading r = decoders::measureFrame(family, frame);
        checkTyped(r, r.line);
        if (r.line != "0" && frame[2] != 0 && !r.overload) std::abort();  // a limit line
    } catch (const decoders::SubscriptOutOfRange&) {
        failed = true;
    }
    if (failed != (frame.size() < 14)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Objects that live across inputs exercise the held line as a program that keeps one does.
    static decoders::LineDecoder keptVx90(decoders::vx90Tables()), keptVx10(decoders::vx10Tables());
    const std::span<const std::uint8_t> frame(data, size);
    decoders::LineDecoder freshVx90(decoders::vx90Tables()), freshVx10(decoders::vx10Tables());
    check(freshVx90, decoders::MeterFamily::Vx90, frame);
    check(freshVx10, decoders::MeterFamily::Vx10, frame);
    check(keptVx90, decoders::MeterFamily::Vx90, frame);
    check(keptVx10, decoders::MeterFamily::Vx10, frame);
    checkMeasured(decoders::MeterFamily::Vx90, frame);
    checkMeasured(decoders::MeterFamily::Vx10, frame);
    // The input's own bytes as a line, against an empty frame and against itself.
    const std::string_view asLine(reinterpret_cast<const char*>(data), size);
    for (const auto family : {decoders::MeterFamily::Vx90, decoders::MeterFamily::Vx10}) {
        checkTyped(decoders::typeReading(family, {}, asLine), asLine);
        checkTyped(decoders::typeReading(family, frame, asLine), asLine);
    }
    return 0;
}
