#pragma once

#include <string>
#include <string_view>

namespace formats {

// Decoder results carry one character a byte, code for code (U+0000 to U+00FF).
// These turn such a text into UTF-8, plain or as a JSON string literal.
std::string latin1ToUtf8(std::string_view text);
std::string jsonString(std::string_view text);
// The same, appended to `out`.
void appendLatin1AsUtf8(std::string& out, std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

}  // namespace formats
