#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace support {

// The p-quantile of `v`, linear between the two nearest ranks (the median of an even count is
// the mean of the middle two).
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = p * static_cast<double>(v.size() - 1);
    const auto low = static_cast<std::size_t>(rank);
    const std::size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (rank - static_cast<double>(low));
}

// One row of a timing table: what, the interval, median, 95th percentile, worst and count of
// the delays added to it.
inline void printTimingRow(const char* what, double interval, const std::vector<double>& added) {
    std::printf("%-40s %8.0f %9.2f %9.2f %9.2f %4zu\n", what, interval, percentile(added, 0.5),
                percentile(added, 0.95),
                added.empty() ? 0.0 : *std::max_element(added.begin(), added.end()),
                added.size());
}

inline void printTimingHeader() {
    std::printf("%-40s %8s %9s %9s %9s %4s\n", "figure", "interval", "median", "p95", "worst", "n");
}

}  // namespace support
