#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "apps/studio/core/plot_store.h"

// A reading for the plot's store, as the window gives it, for the plot's tests.
inline studio::PlotReading plotReading(std::int64_t t, const studio::SeriesKey& key,
                                       std::optional<double> value, bool overRange = false,
                                       std::optional<int> resolution = {},
                                       std::string title = {}) {
    studio::PlotReading r;
    r.t = t;
    r.key = key;
    r.title = std::move(title);
    r.value = value;
    r.overRange = overRange;
    r.resolution = resolution;
    return r;
}
