// Feeds arbitrary text to the hex-line reader and checks its contract: a line it accepts has
// at most one byte per two characters and reads back unchanged from its own formatting; a
// line it refuses comes with a short reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/hex_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto bytes = formats::parseHexLine(line, error);
    if (!bytes) {
        if (error.empty() || error.size() > 80) std::abort();
        return 0;
    }
    if (bytes->size() > size / 2) std::abort();
    const std::string text = formats::formatHex(*bytes);
    if (!bytes->empty() && text.size() != bytes->size() * 3 - 1) std::abort();
    std::string again;
    const auto back = formats::parseHexLine(text, again);
    if (!back || *back != *bytes) std::abort();
    return 0;
}
