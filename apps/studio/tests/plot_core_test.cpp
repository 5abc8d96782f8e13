// The plot's store with over-range marks and silences, its time ticks on the local clock and
// its value ticks to the meter's resolution: plain C++.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "apps/studio/core/plot_store.h"
#include "apps/studio/tests/plot_readings.h"
#include "apps/studio/core/time_ticks.h"
#include "apps/studio/core/value_ticks.h"

namespace studio {
namespace {

const SeriesKey kVolts{"DCV", "V"};
const SeriesKey kAmps{"AuA", "A"};

PlotReading reading(std::int64_t t, const SeriesKey& key, std::optional<double> value,
                    bool overRange = false, std::optional<int> resolution = {},
                    std::string title = {}) {
    return plotReading(t, key, value, overRange, resolution, std::move(title));
}

// ms since the epoch at a local wall-clock time `offsetSeconds` east of UTC.
std::int64_t at(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms, int offsetSeconds) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{mo} / d};
    const auto local = day.time_since_epoch() + hours{h} + minutes{mi} + seconds{s} +
                       milliseconds{ms};
    return duration_cast<milliseconds>(local).count() - offsetSeconds * 1000LL;
}

TEST(PlotStoreMarks, OverRangeIsAMarkThatStartsAFunctionAndBreaksTheLine) {
    PlotStore store;
    store.append(reading(1000, kVolts, 1.0, false, -3, "DC voltage"));
    store.append(reading(1200, kVolts, 1.5, false, -4, "DC voltage"));
    // A function change shows at once, even when its first reading is over range.
    store.append(reading(1400, kAmps, std::nullopt, true, -6, "AC current"));
    ASSERT_EQ(store.series().size(), 2u);
    const PlotSeries& amps = store.series()[1];
    EXPECT_EQ(amps.key, kAmps);
    EXPECT_EQ(amps.name(), "AC current");
    EXPECT_EQ(amps.end - amps.first, 1u);
    EXPECT_TRUE(store.point(amps.first).overRange());
    EXPECT_EQ(store.point(amps.first).t, 1400);
    EXPECT_EQ(store.series()[0].resolution, -4);  // the finest seen
    EXPECT_EQ(store.series()[0].name(), "DC voltage");
    EXPECT_EQ(store.lastTime(), 1400);
    // A value-less reading without the mark stores nothing, as before.
    store.append(reading(1600, kAmps, std::nullopt));
    EXPECT_EQ(store.size(), 3u);
    // Without a title the label names the series.
    store.append(2000, SeriesKey{"OHM", "Ω"}, 10.0);
    EXPECT_EQ(store.currentSeries()->name(), "OHM");
    EXPECT_FALSE(store.currentSeries()->resolution.has_value());
}

TEST(PlotStoreMarks, DecimationBreaksTheLineAtMarksAndKeepsOnePerColumn) {
    PlotStore store;
    // Columns of 100 ms from 0 to 1000: values, a mark among values, marks only, a mark after.
    const std::vector<std::pair<std::int64_t, std::optional<double>>> readings{
        {0, 1.0},   {50, 3.0},  {120, 2.0}, {150, std::nullopt}, {180, 2.5},
        {210, std::nullopt}, {250, std::nullopt}, {320, 4.0}, {380, std::nullopt},
        {420, 5.0}, {450, 6.0}};
    for (const auto& [t, v] : readings) store.append(reading(t, kVolts, v, !v));
    ASSERT_EQ(store.series().size(), 1u);
    const auto out = store.decimate(store.series()[0], 0, 1000, 10);
    std::vector<std::string> seen;
    for (const PlotPoint& p : out)
        seen.push_back(std::to_string(p.t) + (p.overRange() ? "OL" : ""));
    const std::vector<std::string> expected{
        "0", "50",                    // column 0: values only
        "120", "150OL", "180",        // column 1: extremes and the mark among them, in order
        "210OL",                      // column 2: marks only, one
        "320", "380OL",               // column 3: a value, then a mark after it
        "420", "450"};                // column 4
    EXPECT_EQ(seen, expected);
    // A neighbour outside the range that is a mark comes as a mark.
    const auto part = store.decimate(store.series()[0], 400, 1000, 6);
    ASSERT_FALSE(part.empty());
    EXPECT_TRUE(part.front().overRange());
    EXPECT_EQ(part.front().t, 380);
}

TEST(PlotStoreMarks, DecimationTakesEveryPointWhereColumnEdgesRoundAwkwardly) {
    PlotStore store;
    for (int i = 0; i < 10'000; ++i) store.append(reading(i * 7, kVolts, i % 13, i % 97 == 0));
    for (int columns : {3, 7, 722, 1279}) {
        const auto out = store.decimate(store.series()[0], 1, 69'997, columns);
        ASSERT_FALSE(out.empty()) << columns;
        EXPECT_LE(out.size(), static_cast<std::size_t>(6 * columns + 2)) << columns;
        for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].t, out[i].t) << columns;
    }
}

TEST(PlotStoreMarks, MarksCountAgainstTheCapacityLikeReadings) {
    PlotStore store(100);
    for (int i = 0; i < 250; ++i) store.append(reading(i * 200, kVolts, i, i % 3 == 0));
    EXPECT_EQ(store.size(), 100u);
    EXPECT_EQ(store.firstTime(), 150 * 200);
}

// Readings outside their limits are known by index, and go with their points.
TEST(PlotStoreMarks, AlarmsGoWithTheirPoints) {
    PlotStore store(10);
    for (int i = 0; i < 25; ++i) {
        PlotReading r = reading(i * 200, kVolts, i, i == 20);
        r.alarm = i % 4 == 0;
        store.append(r);
    }
    // Points 15 to 24 are held; of the alarms (0, 4, ... 24) those of 16, 20 and 24; 20 is
    // an over-range mark and still an alarm.
    std::vector<std::int64_t> times;
    for (std::uint64_t index : store.alarms()) times.push_back(store.point(index).t);
    EXPECT_EQ(times, (std::vector<std::int64_t>{16 * 200, 20 * 200, 24 * 200}));
    PlotReading none = reading(25 * 200, kVolts, std::nullopt);
    none.alarm = true;  // nothing stored, nothing marked
    store.append(none);
    EXPECT_EQ(store.alarms().size(), 3u);
    store.clear();
    EXPECT_TRUE(store.alarms().empty());
}

TEST(PlotStoreSilences, ASilenceIsShadedApartFromGapsAndBreaksTheSeries) {
    PlotStore store;
    store.append(reading(1000, kVolts, 1.0));
    store.append(reading(1200, kVolts, 1.1));
    // Noticed ten seconds later; the window passes the last reply's time.
    store.beginSilence(1200);
    ASSERT_EQ(store.silences().size(), 1u);
    EXPECT_EQ(store.silences()[0].from, 1200);
    EXPECT_FALSE(store.silences()[0].to.has_value());
    store.beginSilence(5000);  // already silent: nothing new
    EXPECT_EQ(store.silences().size(), 1u);
    // The next reading ends it at its own time and starts a new series.
    store.append(reading(30'000, kVolts, 1.2));
    EXPECT_EQ(store.silences()[0].to, 30'000);
    EXPECT_EQ(store.series().size(), 2u);
    EXPECT_TRUE(store.gaps().empty());

    // A lost link ends a silence where the gap begins; no silence begins inside a gap.
    store.beginSilence(30'000);
    store.beginGap(40'000);
    EXPECT_EQ(store.silences()[1].to, 40'000);
    store.beginSilence(45'000);
    EXPECT_EQ(store.silences().size(), 2u);
    store.endGap(50'000);
    // A stop ends whatever is open.
    store.beginSilence(50'000);
    store.captureStopped(61'000);
    EXPECT_EQ(store.silences().back().to, 61'000);
    EXPECT_EQ(store.lastTime(), 61'000);
    store.beginGap(70'000);
    store.captureStopped(75'000);
    EXPECT_EQ(store.gaps().back().to, 75'000);
    // endSilence without one open does nothing.
    store.endSilence(80'000);
    EXPECT_EQ(store.silences().size(), 3u);
    store.clear();
    EXPECT_TRUE(store.silences().empty());
    EXPECT_FALSE(store.lastTime().has_value());
}

TEST(TimeTicks, RoundStepsOnTheLocalClockWithShortLabels) {
    constexpr int kCet = 3600;
    const UtcOffset cet = [](std::int64_t) { return kCet; };
    struct Case {
        const char* what;
        std::int64_t t0, t1;
        int most;
        std::int64_t step;
        std::vector<std::string> labels;
        std::int64_t first;  // the first tick's instant
    };
    const auto c = [&](int d, int h, int mi, int s, int ms) {
        return at(2023, 11, d, h, mi, s, ms, kCet);
    };
    const Case cases[] = {
        {"a minute", c(14, 21, 11, 51, 793), c(14, 21, 12, 51, 793), 8, 10'000,
         {"21:12:00", "21:12:10", "21:12:20", "21:12:30", "21:12:40", "21:12:50"},
         c(14, 21, 12, 0, 0)},
        {"five seconds", c(14, 21, 11, 51, 793), c(14, 21, 11, 56, 793), 8, 1000,
         {"21:11:52", "21:11:53", "21:11:54", "21:11:55", "21:11:56"}, c(14, 21, 11, 52, 0)},
        {"under two seconds", c(14, 21, 11, 51, 793), c(14, 21, 11, 53, 293), 8, 200,
         {"51.8", "21:11:52", "52.2", "52.4", "52.6", "52.8", "21:11:53", "53.2"},
         c(14, 21, 11, 51, 800)},
        {"a second, half-second steps", c(14, 21, 11, 51, 793), c(14, 21, 11, 52, 793), 3, 500,
         {"21:11:52", "52.5"}, c(14, 21, 11, 52, 0)},
        {"ten minutes", c(14, 21, 3, 20, 0), c(14, 21, 13, 20, 0), 8, 120'000,
         {"21:04", "21:06", "21:08", "21:10", "21:12"}, c(14, 21, 4, 0, 0)},
        {"an hour, narrow", c(14, 20, 0, 0, 0), c(14, 21, 0, 0, 0), 4, 1'800'000,
         {"20:00", "20:30", "21:00"}, c(14, 20, 0, 0, 0)},
        {"over midnight", c(14, 23, 10, 0, 0), c(15, 1, 10, 0, 0), 8, 1'800'000,
         {"23:30", "2023-11-15", "00:30", "01:00"}, c(14, 23, 30, 0, 0)},
        {"two days", c(14, 9, 0, 0, 0), c(16, 9, 0, 0, 0), 8, 12 * 3'600'000,
         {"12:00", "2023-11-15", "12:00", "2023-11-16"}, c(14, 12, 0, 0, 0)},
        // Two-day steps fall on every other day since the epoch.
        {"two days, very narrow", c(14, 9, 0, 0, 0), c(16, 9, 0, 0, 0), 2, 2 * 86'400'000,
         {"2023-11-15"}, c(15, 0, 0, 0, 0)},
    };
    for (const Case& k : cases) {
        const TimeTicks ticks = timeTicks(k.t0, k.t1, k.most, cet);
        EXPECT_EQ(ticks.stepMs, k.step) << k.what;
        std::vector<std::string> labels;
        for (const TimeTick& t : ticks.ticks) labels.push_back(t.label);
        EXPECT_EQ(labels, k.labels) << k.what;
        ASSERT_FALSE(ticks.ticks.empty()) << k.what;
        EXPECT_EQ(ticks.ticks.front().t, k.first) << k.what;
        EXPECT_LE(static_cast<int>(ticks.ticks.size()), std::max(k.most, 2)) << k.what;
        for (std::size_t i = 1; i < ticks.ticks.size(); ++i)
            EXPECT_EQ(ticks.ticks[i].t - ticks.ticks[i - 1].t, ticks.stepMs) << k.what;
    }
}

TEST(TimeTicks, AboutFourToEightTicksForAnySpan) {
    const UtcOffset utc = [](std::int64_t) { return 0; };
    for (std::int64_t span = 1000; span <= 2LL * 86'400'000; span = span * 11 / 10) {
        const TimeTicks ticks = timeTicks(1'700'000'000'123, 1'700'000'000'123 + span, 8, utc);
        EXPECT_GE(ticks.ticks.size(), 3u) << span;
        EXPECT_LE(ticks.ticks.size(), 8u) << span;
    }
}

TEST(TimeTicks, FollowTheLocalClockAcrossOffsetsAndChangesOfIt) {
    // India, half an hour off whole hours of UTC: ticks on the local whole hours.
    constexpr int kIst = 5 * 3600 + 1800;
    const UtcOffset ist = [](std::int64_t) { return kIst; };
    const TimeTicks india = timeTicks(at(2023, 11, 14, 10, 10, 0, 0, kIst),
                                      at(2023, 11, 14, 14, 10, 0, 0, kIst), 8, ist);
    ASSERT_EQ(india.ticks.size(), 4u);
    EXPECT_EQ(india.ticks[0].label, "11:00");
    EXPECT_EQ(india.ticks[0].t, at(2023, 11, 14, 11, 0, 0, 0, kIst));

    // Clocks put forward at 01:00 UTC (02:00 local becomes 03:00): no tick at the skipped
    // times, and the labels tell the wall clock.
    const std::int64_t change = at(2024, 3, 31, 1, 0, 0, 0, 0);
    const UtcOffset europe = [change](std::int64_t t) { return t < change ? 3600 : 7200; };
    const TimeTicks spring = timeTicks(at(2024, 3, 31, 0, 30, 0, 0, 0),
                                       at(2024, 3, 31, 2, 30, 0, 0, 0), 8, europe);
    std::vector<std::string> labels;
    for (const TimeTick& t : spring.ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"01:30", "03:00", "03:30", "04:00", "04:30"}));
    EXPECT_EQ(spring.ticks[1].t, change);
}

TEST(TimeTicks, ElapsedSinceAnOriginOnWholeStepsOfIt) {
    const std::int64_t origin = 1'700'000'000'123;  // not on a round instant of any clock
    const struct {
        std::int64_t from, to;  // ms after the origin
        std::vector<std::string> labels;
    } cases[] = {
        {0, 60'000, {"0:00:00", "0:00:10", "0:00:20", "0:00:30", "0:00:40", "0:00:50", "0:01:00"}},
        {-25'000, 5'000, {"-0:00:25", "-0:00:20", "-0:00:15", "-0:00:10", "-0:00:05", "0:00:00", "0:00:05"}},
        {3'500, 5'000, {"0:00:03.6", "0:00:03.8", "0:00:04.0", "0:00:04.2", "0:00:04.4",
                        "0:00:04.6", "0:00:04.8", "0:00:05.0"}},
        {0, 26 * 3'600'000LL, {"0:00", "6:00", "12:00", "18:00", "24:00"}},
    };
    for (const auto& c : cases) {
        const TimeTicks ticks = elapsedTicks(origin + c.from, origin + c.to, origin, 8);
        std::vector<std::string> labels;
        for (const TimeTick& tick : ticks.ticks) {
            labels.push_back(tick.label);
            EXPECT_EQ((tick.t - origin) % ticks.stepMs, 0) << tick.label;
        }
        EXPECT_EQ(labels, c.labels) << c.from << ".." << c.to;
    }
}

TEST(ValueTicks, RoundStepsNeverFinerThanTheResolution) {
    struct Case {
        const char* what;
        std::optional<double> low, high;
        std::optional<int> resolution;
        int most;
        double step, first;
        int count, decimals;
    };
    const Case cases[] = {
        // A flat 1.23456 V at 10 µV: two digits either side, ticks on the meter's digit.
        {"flat, resolution known", 1.23456, 1.23456, -5, 5, 1e-5, 1.23454, 5, 5},
        // The same without a resolution: about 1 % around it.
        {"flat, resolution unknown", 1.23456, 1.23456, std::nullopt, 5, 0.005, 1.225, 4, 3},
        // Noise finer than the resolution cannot make finer steps.
        {"spread under the resolution", 1.2340, 1.2341, -2, 5, 0.01, 1.22, 4, 2},
        {"a spread", 0.0, 0.2999, -4, 5, 0.1, 0.0, 4, 1},
        {"a spread, more ticks", 0.0, 0.2999, -4, 8, 0.05, 0.0, 7, 2},
        {"large values", 4700.0, 4710.0, 0, 6, 2.0, 4700.0, 6, 0},
        {"negative and positive", -0.8, 0.7, -3, 6, 0.5, -0.5, 3, 1},
        {"zero, flat, unknown", 0.0, 0.0, std::nullopt, 5, 0.5, -1.0, 5, 1},
        {"nothing to show", std::nullopt, std::nullopt, std::nullopt, 6, 0.2, 0.0, 6, 1},
    };
    for (const Case& c : cases) {
        const ValueTicks v = valueTicks(c.low, c.high, c.resolution, c.most);
        EXPECT_NEAR(v.step, c.step, c.step * 1e-9) << c.what;
        EXPECT_NEAR(v.first, c.first, c.step * 1e-6) << c.what;
        EXPECT_EQ(v.count, c.count) << c.what;
        EXPECT_EQ(v.decimals, c.decimals) << c.what;
        EXPECT_LE(v.count, c.most) << c.what;
        // The ticks lie in the range, which holds the values.
        EXPECT_GE(v.first, v.low - v.step * 1e-6) << c.what;
        EXPECT_LE(v.first + (v.count - 1) * v.step, v.high + v.step * 1e-6) << c.what;
        if (c.low) {
            EXPECT_LT(v.low, *c.low) << c.what;
            EXPECT_GT(v.high, *c.high) << c.what;
        }
        if (c.resolution) {
            EXPECT_GE(v.step, std::pow(10.0, *c.resolution) * (1 - 1e-9)) << c.what;
            EXPECT_LE(v.decimals, std::max(0, -*c.resolution)) << c.what;
        }
    }
}

}  // namespace
}  // namespace studio
