#include "scripted_meter.h"

#include <thread>

namespace lodrix::test {

ScriptedMeter::Bytes ScriptedMeter::reply(std::uint8_t group, std::uint8_t function,
                                          const char* display, std::uint8_t status) {
    Bytes f = {0x10, 0x02, status, 0x0F, function, group, 0x00, 0x00};
    for (int i = 0; i < 11; ++i) f.push_back(static_cast<std::uint8_t>(display[i]));
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < f.size(); ++i) sum = static_cast<std::uint8_t>(sum + f[i]);
    f.insert(f.end(), {sum, 0x10, 0x03});
    return f;
}

std::optional<ScriptedMeter::Clock::time_point> ScriptedMeter::awaitRequest(
    std::chrono::milliseconds wait) {
    using namespace std::chrono_literals;
    constexpr std::size_t kRequestLength = 8;
    std::size_t got = 0;
    const auto deadline = Clock::now() + wait;
    while (got < kRequestLength && Clock::now() < deadline) {
        const auto bytes = m_pty.read(20ms, kRequestLength - got);
        got += bytes.size();
        // Before the port opens, the master reads nothing at once: do not spin.
        if (bytes.empty()) std::this_thread::sleep_for(1ms);
    }
    if (got < kRequestLength) return std::nullopt;
    return Clock::now();
}

void ScriptedMeter::send(const std::vector<Bytes>& chunks, std::chrono::milliseconds gap) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (i > 0 && gap.count() > 0) std::this_thread::sleep_for(gap);
        m_pty.write(chunks[i]);
    }
}

}  // namespace lodrix::test
