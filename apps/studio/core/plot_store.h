#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The plot's data: readings over wall-clock time in series (a series ends at a change of
// function, a stop or a lost link), the gaps without a link, and min/max decimation per pixel
// column for drawing. Plain C++: no Qt, no widgets.
namespace studio {

struct PlotPoint {
    std::int64_t t = 0;  // ms since the epoch
    double v = 0.0;      // in the series' unit
    bool operator==(const PlotPoint&) const = default;
};

// What a series is of: the function label and the unit of its values.
struct SeriesKey {
    std::string label;
    std::string unit;
    bool operator==(const SeriesKey&) const = default;
};

struct PlotSeries {
    SeriesKey key;
    std::uint64_t first = 0;  // index of its first point (indices count from the first point
    std::uint64_t end = 0;    // ever stored, so they stay valid when old points go)
    bool empty() const { return first == end; }
};

// A time without a link; `to` is empty while it lasts.
struct PlotGap {
    std::int64_t from = 0;
    std::optional<std::int64_t> to;
};

class PlotStore {
public:
    // 24 hours at the fastest pacing: a reading every 200 ms.
    static constexpr std::size_t kDayAtFastestPacing = 432'000;

    explicit PlotStore(std::size_t capacity = kDayAtFastestPacing);

    // A reading at `t`. A key other than the current series' starts a new series; a reading
    // without a value (over range) changes the series but stores no point. Time never runs
    // back inside the store: an earlier `t` (the clock was set back) counts as the latest.
    void append(std::int64_t t, const SeriesKey& key, std::optional<double> value);
    // The next reading starts a new series (capture stopped).
    void breakSeries();
    // The link was lost at `t` / is back at `t`; both break the series.
    void beginGap(std::int64_t t);
    void endGap(std::int64_t t);
    void clear();

    std::size_t size() const { return m_points.size(); }
    std::size_t capacity() const { return m_capacity; }
    const std::deque<PlotSeries>& series() const { return m_series; }
    const std::deque<PlotGap>& gaps() const { return m_gaps; }
    const PlotPoint& point(std::uint64_t index) const { return m_points[index - m_base]; }
    std::optional<std::int64_t> firstTime() const;
    std::optional<std::int64_t> lastTime() const;
    // The series of the latest reading, if any.
    const PlotSeries* currentSeries() const;
    // Bytes held for the points (what grows with the hours).
    std::size_t bytesUsed() const;

    // The points of `series` from `t0` to `t1` reduced for `columns` pixel columns: per column
    // the lowest and the highest point in the order they came (one when they are the same),
    // plus the nearest point on either side so that the line runs to the edges.
    std::vector<PlotPoint> decimate(const PlotSeries& series, std::int64_t t0, std::int64_t t1,
                                    int columns) const;

private:
    void dropOldest();

    std::size_t m_capacity;
    std::deque<PlotPoint> m_points;
    std::uint64_t m_base = 0;  // index of m_points.front()
    std::deque<PlotSeries> m_series;
    std::deque<PlotGap> m_gaps;
    bool m_breakPending = true;
    std::int64_t m_latest = 0;
};

}  // namespace studio
