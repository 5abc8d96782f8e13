#pragma once

#include <chrono>
#include <string>

#include "capture/capture_cycle.h"

namespace lodrix_log {

// The link health at the end of a run, one "name: value" line a count.
class HealthSummary {
public:
    static std::string format(const capture::LinkHealth& health, long linkLosses,
                              std::chrono::milliseconds withoutLink);
};

}  // namespace lodrix_log
