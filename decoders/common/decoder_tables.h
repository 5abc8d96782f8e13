#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The data that tells one meter family's decoder from another. The stages that read these
// tables are the same for every family (LineDecoder); a family is a set of tables.
namespace decoders {

// A rewrite of the exponent characters 17 and 18 (and, for currents, of the label).
// A match of std::nullopt accepts any character, the empty text included; a concrete match
// needs a character that is present. Rules of one row are tested in order; the first match wins.
struct ExponentRule {
    std::optional<char> match17;
    std::optional<char> match18;
    std::optional<char> new17;  // nullopt: unchanged
    std::optional<char> new18;
    // When set, the label becomes labels[column of the row]; otherwise the row's label stays.
    bool setsLabel = false;
    std::array<std::string_view, 3> labels{};
};

// A temperature unit shift: when character 13 holds `letter`, the digits move one place to the
// right past the point and the letter drops out. A non-empty `label` replaces the row's label
// when the shift happens. Rules of one row are applied one after the other.
struct UnitRule {
    char letter;
    std::string_view label;
};

// Label stage: one row per (function group byte, function byte) pair, tested in order.
struct LabelRow {
    std::uint8_t group;
    std::uint8_t function;
    std::string_view label;
    std::span<const UnitRule> unitRules{};
    std::span<const ExponentRule> exponentRules{};
    std::uint8_t column = 0;  // which of ExponentRule::labels belongs to this row
};

// One piece of a normal line after its label: a display character by frame index, or fixed text.
struct LayoutItem {
    int index = 0;  // 8 to 18; 0 for fixed text
    std::string_view text{};
};
constexpr LayoutItem chr(int index) { return {index, {}}; }
constexpr LayoutItem fixed(std::string_view text) { return {0, text}; }

// Normal line layouts chosen by label; the first row whose label matches wins.
struct LayoutRow {
    std::string_view label;
    std::span<const LayoutItem> items;
};

// "Fifth decimal": character 15 stays as read only for these labels and only when it is not a
// blank; otherwise it becomes `replacement`. Families without the rule leave it disabled.
struct FifthDecimalRule {
    bool enabled = false;
    std::span<const std::string_view> keepFor{};
    char replacement = '0';
};

// Limit line (status byte not 0): head, then optionally the sign (character 8), then tail.
struct LimitRow {
    std::uint8_t group;
    std::uint8_t function;
    std::string_view head;     // ignored when useChosenLabel
    bool useChosenLabel;       // head is the label that the label stage chose
    bool withSign;
    std::string_view tail;
};

struct DecoderTables {
    std::span<const LabelRow> labels;
    FifthDecimalRule fifthDecimal;
    std::span<const LayoutRow> layouts;
    std::span<const LayoutItem> defaultLayout;
    std::span<const LimitRow> limits;
    LimitRow defaultLimit;  // its group and function are not looked at
};

}  // namespace decoders
