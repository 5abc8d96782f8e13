#pragma once

#include <string>
#include <string_view>

namespace lodrix_log {

// A reading line taken apart: "DCV, 1.23456E+3" has the label "DCV" and the value 1234.56.
struct ReadingLine {
    std::string text;   // the line without CR LF
    std::string label;  // the label without its comma; empty when the line has none
    std::string value;  // mantissa × 10^exponent as a decimal number; empty when not a number

    static ReadingLine parse(std::string_view line);
    // "1.23456" shifted by `exponent` places: "1234.56" for 3, "0.0123456" for -2.
    static std::string shiftPoint(std::string_view mantissa, int exponent);
};

}  // namespace lodrix_log
