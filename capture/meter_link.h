#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "comm_port_interface.h"

namespace capture {

// The byte-level link to the meter: the request frame and the assembly of a reply into the
// 14- or 22-byte measurement frame. Works on any CommPortInterface.
class MeterLink {
public:
    enum class ReplyStatus {
        Complete,            // ReplyBuffer holds a whole frame
        DroppedShortRead,    // the first read was too short to test index 3
        DroppedTailTimeOut,  // the last 8 bytes of a long reply did not come in time
        DroppedPortClosed,   // the port closed (device lost) while waiting for them
    };

    // The last 8 bytes of a long reply take about 8 ms at 9600 baud.
    static constexpr std::chrono::milliseconds kTailWait{500};
    static constexpr int kFirstReadLength = 14;
    static constexpr int kTailLength = 8;
    static constexpr std::size_t kLongFrameLength = 22;
    static constexpr std::size_t kSelectorIndex = 3;
    static constexpr std::uint8_t kShortFormSelector = 0x07;

    explicit MeterLink(serial::CommPortInterface& port,
                       std::chrono::milliseconds tailWait = kTailWait);

    // The meter's line and receive settings, in this order: InputLen 14, RThreshold 14,
    // InputMode 1 (bytes), NullDiscard false, Settings "9600,N,8,1", CommPort 1.
    static void ConfigurePort(serial::CommPortInterface& port);
    // 10 02 <request byte> 00 00 <sum> 10 03, the sum taken over the seven other bytes.
    static std::vector<std::uint8_t> BuildRequest(std::uint8_t requestByte = 0x00);

    // Writes the request frame in one output operation; does nothing while the port is closed.
    // Throws serial::SerialError when the write fails.
    void SendRequest();
    // On a receive event: reads 14 bytes; unless index 3 is 0x07, waits (blocking, at most the
    // tail wait) for 8 more and builds the 22-byte frame. On a drop the port's input buffer is
    // cleared, so that the next reply starts in step, and ReplyBuffer is left empty.
    ReplyStatus ReadReplyFrame();

    const std::vector<std::uint8_t>& ReplyBuffer() const { return m_replyBuffer; }
    const std::vector<std::uint8_t>& ExtraBuffer() const { return m_extraBuffer; }

private:
    ReplyStatus drop(ReplyStatus why);

    serial::CommPortInterface& m_port;
    std::chrono::milliseconds m_tailWait = kTailWait;
    std::vector<std::uint8_t> m_replyBuffer;  // the measurement frame
    std::vector<std::uint8_t> m_extraBuffer;  // the second read of a long reply
};

}  // namespace capture
