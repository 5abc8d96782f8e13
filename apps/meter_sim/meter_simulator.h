#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apps/meter_sim/fault_plan.h"
#include "apps/meter_sim/frame_source.h"
#include "apps/meter_sim/request_matcher.h"

namespace meter_sim {

// How the simulated meter answers.
struct SimBehaviour {
    bool shortForm = false;                  // every reply in the 14-byte form
    bool silent = false;                     // never answer
    std::chrono::milliseconds delay{0};      // before each answer
    std::chrono::milliseconds split{0};      // between the first 14 bytes and the rest
    std::optional<std::size_t> hangupAfter;  // close after this many replies
};

// What happened to the requests so far. Every request falls in exactly one of the last five.
struct ReplyCounts {
    std::size_t requests = 0;
    std::size_t whole = 0;       // answered with the reply unchanged
    std::size_t noise = 0;       // answered with one stray byte before the reply
    std::size_t truncated = 0;   // answered with a long reply cut short
    std::size_t dropped = 0;     // not answered (injected fault)
    std::size_t unanswered = 0;  // not answered because of --silent or after the hang-up
};

// Bytes to write, `after` the request came in.
struct Transmission {
    std::chrono::milliseconds after{0};
    std::vector<std::uint8_t> bytes;
};

// The meter's behaviour without any I/O: bytes from the line in, planned writes out.
class MeterSimulator {
public:
    MeterSimulator(FrameSource& frames, SimBehaviour behaviour, FaultPlan faults);

    std::vector<Transmission> onReceived(std::span<const std::uint8_t> bytes);
    // The replies of --hangup-after have been planned: close once they are out.
    bool hangupDue() const;
    const ReplyCounts& counts() const { return m_counts; }
    // One line a kind, e.g. "sent whole: 12".
    static std::string formatCounts(const ReplyCounts& counts);

private:
    void answer(std::vector<Transmission>& out);

    FrameSource& m_frames;
    SimBehaviour m_behaviour;
    FaultPlan m_faults;
    RequestMatcher m_matcher;
    ReplyCounts m_counts;
    std::size_t m_replies = 0;
};

}  // namespace meter_sim
