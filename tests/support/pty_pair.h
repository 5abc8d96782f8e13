#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

// A raw pseudo-terminal pair made in the test: the port under test opens slavePath(); the test
// plays the meter on the master side. The test keeps no slave descriptor of its own, so closing
// the master is seen by the port as a hang-up.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    void write(const std::vector<std::uint8_t>& bytes);
    // Reads what arrives within `wait` (stops early once `atLeast` bytes came).
    std::vector<std::uint8_t> read(std::chrono::milliseconds wait, std::size_t atLeast = SIZE_MAX);
    void closeMaster();

private:
    int m_master = -1;
    std::string m_slavePath;
};

}  // namespace support
