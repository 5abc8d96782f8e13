#include "apps/studio/core/reading_stats.h"

#include <algorithm>
#include <cmath>

namespace studio {

void RunningStats::add(double x) {
    if (!std::isfinite(x)) return;
    ++m_count;
    if (m_count == 1) {
        m_min = m_max = m_mean = x;
        m_m2 = 0.0;
        return;
    }
    m_min = std::min(m_min, x);
    m_max = std::max(m_max, x);
    const double delta = x - m_mean;
    m_mean += delta / static_cast<double>(m_count);
    m_m2 += delta * (x - m_mean);
}

double RunningStats::stddev() const {
    return m_count < 2 ? 0.0 : std::sqrt(m_m2 / static_cast<double>(m_count - 1));
}

void StatsBook::add(const std::string& function, const std::string& unit,
                    std::optional<double> value) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const FunctionStats& e) {
        return e.function == function && e.unit == unit;
    });
    if (it == m_entries.end()) {
        m_entries.push_back({function, unit, {}, 0});
        it = m_entries.end() - 1;
    }
    if (value)
        it->values.add(*value);
    else
        ++it->overRange;
}

const FunctionStats* StatsBook::find(const std::string& function, const std::string& unit) const {
    for (const FunctionStats& e : m_entries)
        if (e.function == function && e.unit == unit) return &e;
    return nullptr;
}

}  // namespace studio
