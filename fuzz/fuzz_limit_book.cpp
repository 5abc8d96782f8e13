// Feeds arbitrary text to the limits' reader as one settings value and checks its contract:
// every function of a book it reads has a label and valid limits, not both absent; the book's
// text reads back as the same book and is written again as the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/studio/core/limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace studio;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto book = parseLimitBook(text);
    if (!book) return 0;
    for (const LimitEntry& entry : book->all()) {
        if (entry.key.label.empty() || entry.limits.empty() || !validLimits(entry.limits))
            std::abort();
    }
    const std::string written = limitBookText(*book);
    const auto back = parseLimitBook(written);
    if (!back || !(*back == *book)) std::abort();
    if (limitBookText(*back) != written) std::abort();
    return 0;
}
