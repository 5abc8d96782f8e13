// A computed channel: readings of two meters paired by time within the tolerance, each once;
// over range or a zero divisor gives a result without a value; scaled readings one for one.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "apps/studio/core/computed_channel.h"

namespace {

using studio::ChannelInput;
using studio::ChannelValue;
using studio::Combination;

struct Step {
    char input;  // 'A' or 'B'
    std::int64_t t;
    std::optional<double> value;
};

struct Case {
    const char* name;
    Combination combination;
    std::vector<Step> steps;
    std::vector<ChannelValue> expected;
};

class PairingTest : public testing::TestWithParam<Case> {};

TEST_P(PairingTest, GivesOneResultPerPairAndNoneForTheUnpaired) {
    const Case& c = GetParam();
    studio::ComputedChannel channel({"power", "W", c.combination, 300, 1.0, 0.0});
    std::vector<ChannelValue> results;
    for (const Step& s : c.steps) {
        const ChannelInput in{s.t, s.value};
        if (auto out = s.input == 'A' ? channel.addA(in) : channel.addB(in)) results.push_back(*out);
    }
    EXPECT_EQ(results, c.expected);
}

constexpr auto none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Sequences, PairingTest,
    testing::Values(
        Case{"product", Combination::Product,
             {{'A', 0, 5.0}, {'B', 100, 2.0}, {'A', 400, 5.5}, {'B', 500, 2.0}},
             {{100, 10.0}, {500, 11.0}}},
        Case{"ratio", Combination::Ratio, {{'B', 0, 0.5}, {'A', 50, 12.0}}, {{50, 24.0}}},
        // Too far apart: the earlier reading is dropped, the later one waits for a partner.
        Case{"beyondTolerance", Combination::Product,
             {{'A', 0, 5.0}, {'B', 301, 2.0}, {'A', 500, 3.0}},
             {{500, 6.0}}},
        // Each reading pairs once: a second B does not reuse the A already paired.
        Case{"pairedOnce", Combination::Product,
             {{'A', 0, 5.0}, {'B', 100, 2.0}, {'B', 200, 3.0}}, {{100, 10.0}}},
        // The latest waiting reading of an input is the one that pairs.
        Case{"latestWaits", Combination::Product,
             {{'A', 0, 5.0}, {'A', 200, 7.0}, {'B', 250, 2.0}}, {{250, 14.0}}},
        // Over range on either side: a result without a value, so the line breaks there.
        Case{"overRange", Combination::Product,
             {{'A', 0, none}, {'B', 100, 2.0}, {'A', 400, 5.0}, {'B', 450, none}},
             {{100, none}, {450, none}}},
        Case{"zeroDivisor", Combination::Ratio, {{'A', 0, 5.0}, {'B', 10, 0.0}}, {{10, none}}},
        // A meter that falls silent: the other's readings pair with nothing.
        Case{"silentInput", Combination::Product, {{'A', 0, 1.0}, {'A', 200, 1.0}, {'A', 400, 1.0}},
             {}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ComputedChannelTest, ScaledTakesEachReadingAndIgnoresASecondInput) {
    studio::ComputedChannel shunt({"current", "A", Combination::Scaled, 300, 100.0, -0.5});
    EXPECT_EQ(shunt.addA({0, 0.012}), (ChannelValue{0, 0.7}));
    EXPECT_EQ(shunt.addA({200, none}), (ChannelValue{200, none}));
    EXPECT_EQ(shunt.addB({300, 1.0}), std::nullopt);
    EXPECT_EQ(shunt.addA({400, 1e308}), (ChannelValue{400, none}));  // overflow: no value
}

TEST(ComputedChannelTest, ResetForgetsWaitingReadings) {
    studio::ComputedChannel channel({"power", "W", Combination::Product, 300, 1.0, 0.0});
    EXPECT_EQ(channel.addA({0, 5.0}), std::nullopt);
    channel.reset();
    EXPECT_EQ(channel.addB({100, 2.0}), std::nullopt);
}

}  // namespace
