#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "meter_simulator.h"

namespace meter_sim {

// meter-sim's command line.
class SimOptions {
public:
    // nullopt with `error` set for a command line that cannot be used.
    static std::optional<SimOptions> parse(const std::vector<std::string>& args,
                                           std::string& error);
    static std::string usage();

    bool help = false;
    std::optional<int> linkPort;  // --link comN
    std::string device;           // --device PATH; empty: make a pseudo-terminal
    std::string framesFile;       // --frames FILE; empty: the built-in tour
    SimBehaviour behaviour;
    FaultPlan::Chances chances;
    std::optional<std::uint64_t> seed;
    bool count = false;
};

}  // namespace meter_sim
