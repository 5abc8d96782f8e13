#include "apps/studio/core/plot_store.h"

#include <algorithm>

namespace studio {

PlotStore::PlotStore(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1)) {}

void PlotStore::append(std::int64_t t, const SeriesKey& key, std::optional<double> value) {
    if (!m_points.empty() || !m_series.empty()) t = std::max(t, m_latest);
    m_latest = t;
    if (m_breakPending || m_series.empty() || !(m_series.back().key == key)) {
        const std::uint64_t next = m_base + m_points.size();
        // An empty series (over range only) is taken over rather than kept.
        if (!m_series.empty() && m_series.back().empty()) m_series.pop_back();
        m_series.push_back({key, next, next});
        m_breakPending = false;
    }
    if (!value) return;
    m_points.push_back({t, *value});
    ++m_series.back().end;
    if (m_points.size() > m_capacity) dropOldest();
}

void PlotStore::dropOldest() {
    m_points.pop_front();
    ++m_base;
    while (!m_series.empty() && m_series.front().end <= m_base && &m_series.front() != &m_series.back())
        m_series.pop_front();
    if (!m_series.empty()) m_series.front().first = std::max(m_series.front().first, m_base);
    const std::int64_t oldest = m_points.front().t;
    while (!m_gaps.empty() && m_gaps.front().to && *m_gaps.front().to < oldest) m_gaps.pop_front();
}

void PlotStore::breakSeries() {
    m_breakPending = true;
}

void PlotStore::beginGap(std::int64_t t) {
    m_breakPending = true;
    if (!m_gaps.empty() && !m_gaps.back().to) return;
    m_gaps.push_back({std::max(t, m_latest), std::nullopt});
}

void PlotStore::endGap(std::int64_t t) {
    m_breakPending = true;
    if (m_gaps.empty() || m_gaps.back().to) return;
    m_gaps.back().to = std::max(t, m_gaps.back().from);
    m_latest = std::max(m_latest, *m_gaps.back().to);
}

void PlotStore::clear() {
    m_base += m_points.size();
    m_points.clear();
    m_series.clear();
    m_gaps.clear();
    m_breakPending = true;
}

std::optional<std::int64_t> PlotStore::firstTime() const {
    std::optional<std::int64_t> first;
    if (!m_points.empty()) first = m_points.front().t;
    if (!m_gaps.empty()) first = first ? std::min(*first, m_gaps.front().from) : m_gaps.front().from;
    return first;
}

std::optional<std::int64_t> PlotStore::lastTime() const {
    std::optional<std::int64_t> last;
    if (!m_points.empty()) last = m_points.back().t;
    if (!m_gaps.empty()) {
        const std::int64_t gapEnd = m_gaps.back().to.value_or(m_gaps.back().from);
        last = last ? std::max(*last, gapEnd) : gapEnd;
    }
    return last;
}

const PlotSeries* PlotStore::currentSeries() const {
    return m_series.empty() ? nullptr : &m_series.back();
}

std::size_t PlotStore::bytesUsed() const {
    return m_points.size() * sizeof(PlotPoint) + m_series.size() * sizeof(PlotSeries) +
           m_gaps.size() * sizeof(PlotGap);
}

std::vector<PlotPoint> PlotStore::decimate(const PlotSeries& series, std::int64_t t0,
                                           std::int64_t t1, int columns) const {
    std::vector<PlotPoint> out;
    const std::uint64_t first = std::max(series.first, m_base);
    const std::uint64_t end = std::min(series.end, m_base + m_points.size());
    if (first >= end || t1 <= t0 || columns <= 0) return out;

    const auto begin = m_points.begin() + static_cast<std::ptrdiff_t>(first - m_base);
    const auto stop = m_points.begin() + static_cast<std::ptrdiff_t>(end - m_base);
    auto lo = std::lower_bound(begin, stop, t0,
                               [](const PlotPoint& p, std::int64_t t) { return p.t < t; });
    auto hi = std::upper_bound(lo, stop, t1,
                               [](std::int64_t t, const PlotPoint& p) { return t < p.t; });
    if (lo != begin) out.push_back(*(lo - 1));

    const double perColumn = static_cast<double>(t1 - t0) / columns;
    auto it = lo;
    while (it != hi) {
        const auto column = static_cast<std::int64_t>(static_cast<double>(it->t - t0) / perColumn);
        const auto columnEnd = t0 + static_cast<std::int64_t>((column + 1) * perColumn);
        auto low = it;
        auto high = it;
        auto next = it + 1;
        for (; next != hi && next->t < columnEnd; ++next) {
            if (next->v < low->v) low = next;
            if (next->v > high->v) high = next;
        }
        if (low == high) {
            out.push_back(*low);
        } else if (low < high) {
            out.push_back(*low);
            out.push_back(*high);
        } else {
            out.push_back(*high);
            out.push_back(*low);
        }
        it = next;
    }
    if (hi != stop) out.push_back(*hi);
    return out;
}

}  // namespace studio
