#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A channel computed from meters' readings: the product or the ratio of two meters' readings
// (V × A = W, V / A = Ω), or one meter's readings scaled and offset (a shunt, a probe factor).
// Plain C++.
namespace studio {

enum class Combination { Product, Ratio, Scaled };

struct ChannelRecipe {
    std::string name;  // for people: "input power"
    std::string unit;  // of the result: "W"
    Combination combination = Combination::Product;
    // Two readings pair when they are at most this far apart; each reading pairs once.
    std::int64_t toleranceMs = 300;
    // Scaled: result = factor × input + offset.
    double factor = 1.0;
    double offset = 0.0;
};

// A reading as the channel takes it: a value in the input's unit, or none (over range, or a
// reading without a number).
struct ChannelInput {
    std::int64_t t = 0;  // ms since the epoch
    std::optional<double> value;
};

// One result. `value` is empty where an input had no value or a ratio's divisor was zero:
// no computed value rather than a wrong one. `t` is the later of the two readings' times.
struct ChannelValue {
    std::int64_t t = 0;
    std::optional<double> value;
    bool operator==(const ChannelValue&) const = default;
};

// Pairs the readings of input A (the only input when scaled) with those of input B. A reading
// pairs with the latest unpaired reading of the other input when the two are at most the
// tolerance apart; a reading that finds none waits for the next of the other input, and one
// that the other input has passed by more than the tolerance is dropped unpaired.
class ComputedChannel {
public:
    explicit ComputedChannel(ChannelRecipe recipe);

    const ChannelRecipe& recipe() const { return m_recipe; }
    // A reading of input A / B: the result it completes, if any.
    std::optional<ChannelValue> addA(const ChannelInput& reading);
    std::optional<ChannelValue> addB(const ChannelInput& reading);
    // Forgets waiting readings (a meter stopped, the plot was cleared).
    void reset();

private:
    std::optional<ChannelValue> pair(const ChannelInput& reading, bool isA);
    ChannelValue combine(const ChannelInput& a, const ChannelInput& b) const;

    ChannelRecipe m_recipe;
    std::optional<ChannelInput> m_waitingA;
    std::optional<ChannelInput> m_waitingB;
};

}  // namespace studio
