#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A line of hex bytes: two hex digits a byte, optional white space between bytes.
// Returns the bytes, or nullopt with `error` set to a reason a person can act on.
std::optional<std::vector<std::uint8_t>> parseHexLine(std::string_view line, std::string& error);
// The same into `bytes` (cleared first, its storage reused). Columns in `error` count from
// `firstColumn` + 1, for a line whose hex part starts further in.
bool parseHexLine(std::string_view line, std::vector<std::uint8_t>& bytes, std::string& error,
                  std::size_t firstColumn = 0);

// "10 02 00 ..." in upper case, one blank between bytes.
std::string formatHex(std::span<const std::uint8_t> bytes);

}  // namespace formats
