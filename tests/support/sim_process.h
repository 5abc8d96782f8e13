#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"

namespace support {

// The path of the meter-sim program under test: $METER_SIM, else meter-sim on PATH.
std::string meterSimPath();

// meter-sim running in the background with these arguments, its output captured: its first
// line is the pseudo-terminal it serves.
class SimProcess : public BackgroundProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env = {});
};

}  // namespace support
