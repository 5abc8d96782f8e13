#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace formats {

// Text from outside (a word from a file, a path) as it may appear in a message: control
// characters and bytes that are not UTF-8 escaped as \xNN, and cut after `maxChars`
// characters with "…" so that a huge word cannot flood a terminal or a log.
std::string shownText(std::string_view text, std::size_t maxChars = 80);

}  // namespace formats
