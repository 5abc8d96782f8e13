// The plot's store and decimation and its viewport: plain C++. The statistics and the
// writing of values are in stats_core_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/plot_viewport.h"

namespace studio {
namespace {

const SeriesKey kVolts{"DCV", "V"};
const SeriesKey kOhms{"OHM", "Ω"};

TEST(PlotStore, AChangeOfFunctionAStopOrALostLinkStartsANewSeries) {
    PlotStore store;
    store.append(1000, kVolts, 1.0);
    store.append(1200, kVolts, 2.0);
    store.append(1400, kOhms, 100.0);  // function changed
    store.append(1600, kOhms, std::nullopt);  // over range: no point, same series
    store.breakSeries();
    store.append(1800, kOhms, 101.0);  // after a stop
    store.beginGap(2000);
    store.endGap(6000);
    store.append(6100, kOhms, 102.0);  // after the link came back
    ASSERT_EQ(store.series().size(), 4u);
    EXPECT_EQ(store.series()[0].key, kVolts);
    EXPECT_EQ(store.series()[0].end - store.series()[0].first, 2u);
    EXPECT_EQ(store.series()[1].end - store.series()[1].first, 1u);
    EXPECT_EQ(store.size(), 5u);
    ASSERT_EQ(store.gaps().size(), 1u);
    EXPECT_EQ(store.gaps()[0].from, 2000);
    EXPECT_EQ(store.gaps()[0].to, 6000);
    EXPECT_EQ(store.firstTime(), 1000);
    EXPECT_EQ(store.lastTime(), 6100);
}

TEST(PlotStore, HoldsItsCapacityAndDropsTheOldestPoints) {
    PlotStore store(1000);
    for (int i = 0; i < 2500; ++i) store.append(i * 200, i < 1800 ? kVolts : kOhms, i);
    EXPECT_EQ(store.size(), 1000u);
    EXPECT_EQ(store.firstTime(), 1500 * 200);
    ASSERT_EQ(store.series().size(), 2u);
    EXPECT_EQ(store.point(store.series()[0].first).v, 1500.0);
    EXPECT_EQ(store.series()[1].end - store.series()[1].first, 700u);
    // Indices stay valid across drops: the newest point is where it was.
    EXPECT_EQ(store.point(store.series()[1].end - 1).v, 2499.0);
}

TEST(PlotStore, ClockSetBackDoesNotBreakTheOrder) {
    PlotStore store;
    store.append(5000, kVolts, 1.0);
    store.append(3000, kVolts, 2.0);
    EXPECT_EQ(store.point(store.series()[0].first + 1).t, 5000);
}

TEST(PlotStore, DecimationKeepsEveryColumnsExtremesInOrder) {
    PlotStore store;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const int n = 100'000;
    for (int i = 0; i < n; ++i) store.append(i * 10, kVolts, noise(random));
    const int columns = 500;
    const std::int64_t t0 = 0, t1 = n * 10;
    const auto reduced = store.decimate(store.series()[0], t0, t1, columns);
    EXPECT_LE(reduced.size(), static_cast<std::size_t>(2 * columns + 2));
    for (std::size_t i = 1; i < reduced.size(); ++i) EXPECT_LE(reduced[i - 1].t, reduced[i].t);

    // Per column, the reduced lowest and highest equal the brute-force ones.
    const double per = static_cast<double>(t1 - t0) / columns;
    std::vector<double> low(columns, INFINITY), high(columns, -INFINITY);
    for (int i = 0; i < n; ++i) {
        const auto& p = store.point(store.series()[0].first + static_cast<std::uint64_t>(i));
        const int c = static_cast<int>((p.t - t0) / per);
        low[c] = std::min(low[c], p.v);
        high[c] = std::max(high[c], p.v);
    }
    std::vector<double> gotLow(columns, INFINITY), gotHigh(columns, -INFINITY);
    for (const auto& p : reduced) {
        const int c = static_cast<int>((p.t - t0) / per);
        gotLow[c] = std::min(gotLow[c], p.v);
        gotHigh[c] = std::max(gotHigh[c], p.v);
    }
    EXPECT_EQ(gotLow, low);
    EXPECT_EQ(gotHigh, high);
}

TEST(PlotStore, DecimationOfAPartAddsTheNeighboursOutside) {
    PlotStore store;
    for (int i = 0; i < 100; ++i) store.append(i * 1000, kVolts, i);
    const auto reduced = store.decimate(store.series()[0], 10'500, 20'500, 1000);
    ASSERT_EQ(reduced.size(), 12u);  // 11..20 inside, 10 and 21 beside
    EXPECT_EQ(reduced.front().v, 10.0);
    EXPECT_EQ(reduced.back().v, 21.0);
    EXPECT_TRUE(store.decimate(store.series()[0], 500'000, 600'000, 100).empty() == false);
    PlotStore empty;
    empty.append(0, kVolts, std::nullopt);
    EXPECT_TRUE(empty.decimate(empty.series()[0], 0, 1000, 10).empty());
}

TEST(PlotViewport, FollowsZoomsAndPans) {
    PlotViewport view;
    using Range = PlotViewport::Range;
    EXPECT_EQ(view.range(10'000, 70'000), (Range{10'000, 70'000}));
    // Zooming about the right edge keeps following with a shorter span.
    view.zoom(view.range(10'000, 70'000), 0.5, 1.0);
    EXPECT_TRUE(view.following());
    EXPECT_EQ(view.range(10'000, 100'000), (Range{70'000, 100'000}));
    // Zooming about the middle fixes the range around that point.
    view.zoom(Range{70'000, 100'000}, 0.5, 0.5);
    EXPECT_FALSE(view.following());
    EXPECT_EQ(view.range(10'000, 200'000), (Range{77'500, 92'500}));
    // Panning back, then forward past the latest reading follows again.
    view.pan(Range{77'500, 92'500}, -1.0, 200'000);
    EXPECT_EQ(view.range(10'000, 200'000), (Range{62'500, 77'500}));
    view.pan(Range{62'500, 77'500}, 20.0, 200'000);
    EXPECT_TRUE(view.following());
    // A span never shrinks below a second.
    view.zoom(Range{0, 2000}, 0.01, 0.5);
    EXPECT_EQ(view.range({}, {}).t1 - view.range({}, {}).t0, PlotViewport::kShortestSpanMs);
    view.reset();
    EXPECT_TRUE(view.following());
}

}  // namespace
}  // namespace studio
