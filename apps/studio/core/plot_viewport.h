#pragma once

#include <cstdint>
#include <optional>

namespace studio {

// The visible time range of the plot. Following, it ends at the latest reading and shows all
// data (or the last `span` after a zoom); zoomed or panned away from the end it stays put.
// Plain C++, so that zoom and pan are tested without widgets.
class PlotViewport {
public:
    static constexpr std::int64_t kShortestSpanMs = 1000;
    static constexpr std::int64_t kLongestSpanMs = 2LL * 24 * 3600 * 1000;
    static constexpr std::int64_t kEmptySpanMs = 60'000;  // shown before there is any data

    struct Range {
        std::int64_t t0 = 0;
        std::int64_t t1 = 0;
        bool operator==(const Range&) const = default;
    };

    // The range to show for data from `first` to `last` (ms since the epoch).
    Range range(std::optional<std::int64_t> first, std::optional<std::int64_t> last) const;
    bool following() const { return m_following; }

    // Zooms by `factor` (< 1 in, > 1 out) about the point at `anchor` (0 left edge, 1 right
    // edge of `current`). Zooming about the right edge while following keeps following.
    void zoom(const Range& current, double factor, double anchor);
    // Moves by `fraction` of the visible span (negative: back in time); reaching the latest
    // data follows again.
    void pan(const Range& current, double fraction, std::optional<std::int64_t> last);
    // Shows a chosen range (a rubber band), no longer following.
    void show(const Range& range);
    // Back to following all data.
    void reset();

private:
    bool m_following = true;
    std::optional<std::int64_t> m_followSpan;  // none: all data
    Range m_fixed;
};

}  // namespace studio
