#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace meter_sim {

// Decides, reply by reply, which injected fault (if any) hits it. At most one fault a reply:
// each kind comes with its own probability, so the three together may not exceed 1. The
// sequence depends only on the seed and the calls made, so a run can be repeated.
class FaultPlan {
public:
    enum class Fault {
        None,
        Drop,      // no answer at all
        Truncate,  // a long reply cut short
        Noise,     // one stray byte before the reply
    };

    struct Chances {
        double noise = 0.0;
        double drop = 0.0;
        double truncate = 0.0;
    };

    FaultPlan() : FaultPlan(Chances{}, 0) {}
    FaultPlan(Chances chances, std::uint64_t seed);

    // A short reply is never truncated: it then goes out whole.
    Fault decide(bool longReply);
    std::uint8_t strayByte();
    // How many bytes of a reply of `length` bytes go out: 1 to length - 1.
    std::size_t truncatedLength(std::size_t length);

private:
    Chances m_chances;
    std::mt19937_64 m_random;
};

}  // namespace meter_sim
