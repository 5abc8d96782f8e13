/*
 * Takes one meter reading line apart: it strips trailing CR and LF, splits off an optional
 * three-character label and its comma, and checks the rest as sign, mantissa, "E", sign, exponent.
 * An accepted number becomes a plain decimal string through shiftPoint. shiftPoint moves the
 * decimal point within the digit text instead of doing arithmetic, so no digits are rounded away.
 * text is set for every line; value stays empty whenever a check fails.
 */
#include "reading_line.h"

namespace lodrix_log {
namespace {

constexpr std::size_t kLabelLength = 4;  // three characters and a comma

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string ReadingLine::shiftPoint(std::string_view mantissa, int exponent) {
    std::string digits;
    // point is the index of the decimal point among the digits; when there is no point, it sits
    // after the last digit.
    long point = -1;
    for (const char c : mantissa) {
        if (c == '.') {
            point = static_cast<long>(digits.size());
        } else {
            digits += c;
        }
    }
    if (point < 0) point = static_cast<long>(digits.size());
    // shifted is the new index of the point. For "1.23456" and exponent 3: point 1, shifted 4,
    // giving whole "1234" and fraction "56". For exponent -2: shifted -1, giving fraction
    // "0123456" and an empty whole.
    const long shifted = point + exponent;
    const long size = static_cast<long>(digits.size());
    std::string whole;
    std::string fraction;
    if (shifted <= 0) {
        fraction = std::string(static_cast<std::size_t>(-shifted), '0') + digits;
    } else if (shifted >= size) {
        whole = digits + std::string(static_cast<std::size_t>(shifted - size), '0');
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(shifted));
        fraction = digits.substr(static_cast<std::size_t>(shifted));
    }
    // Leading zeros are stripped and an empty whole becomes "0", so the -2 case reads "0.0123456".
    // Trailing fraction zeros are kept.
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    return fraction.empty() ? whole : whole + "." + fraction;
}

ReadingLine ReadingLine::parse(std::string_view line) {
    ReadingLine r;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    r.text = std::string(line);

    std::string_view rest = line;
    // A label needs a comma as the fourth character and something after it. "DCV, 1.2E+0" gives
    // "DCV" and leaves " 1.2E+0".
    if (rest.size() > kLabelLength && rest[kLabelLength - 1] == ',') {
        r.label = std::string(rest.substr(0, kLabelLength - 1));
        rest.remove_prefix(kLabelLength);
    }
    // sign, digits with one point, "E", exponent sign, exponent digits
    bool negative = false;
    // A single space, "+" or "-" may lead; only "-" makes the value negative.
    if (!rest.empty() && (rest[0] == ' ' || rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    const std::size_t e = rest.find('E');
    // Without an "E", or with nothing before it, the line is not a number and value stays empty.
    if (e == std::string_view::npos || e == 0) return r;
    const std::string_view mantissa = rest.substr(0, e);
    const std::string_view exponent = rest.substr(e + 1);
    int points = 0;
    bool digit = false;
    for (const char c : mantissa) {
        if (c == '.') {
            ++points;
        } else if (isDigit(c)) {
            digit = true;
        } else {
            return r;
        }
    }
    // The mantissa must have at most one point and at least one digit; any other character rejects
    // the line at once.
    if (points > 1 || !digit) return r;
    if (exponent.size() < 2 || (exponent[0] != '+' && exponent[0] != '-')) return r;
    int power = 0;
    for (const char c : exponent.substr(1)) {
        // A digit is refused once power already exceeds 99, so any exponent of 1000 or more is
        // rejected and power cannot overflow. For "+0999" power reaches 999 and is accepted.
        if (!isDigit(c) || power > 99) return r;
        power = power * 10 + (c - '0');
    }
    // The sign is added as text, so a "-" with an all-zero mantissa gives "-0".
    r.value = (negative ? "-" : "") + shiftPoint(mantissa, exponent[0] == '-' ? -power : power);
    return r;
}

}  // namespace lodrix_log
