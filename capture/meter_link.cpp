#include "meter_link.h"

#include <algorithm>

namespace capture {
namespace {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::size_t kTailBytesUsed = 5;  // ExtraBuffer 0..4 go to ReplyBuffer 14..18

std::vector<std::uint8_t> toBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size()};
}

}  // namespace

MeterLink::MeterLink(serial::CommPortInterface& port, std::chrono::milliseconds tailWait)
    : m_port(port), m_tailWait(tailWait) {}

void MeterLink::ConfigurePort(serial::CommPortInterface& port) {
    port.setInputLen(kFirstReadLength);
    port.setRThreshold(kFirstReadLength);
    port.setInputMode(serial::CommPortInterface::kInputModeBinary);
    port.setNullDiscard(false);
    port.setSettings(QStringLiteral("9600,N,8,1"));
    port.setCommPort(1);
}

std::vector<std::uint8_t> MeterLink::BuildRequest(std::uint8_t requestByte) {
    std::vector<std::uint8_t> frame{kDle, kStx, requestByte, 0x00, 0x00, 0x00, kDle, kEtx};
    const std::size_t sumIndex = 5;
    unsigned sum = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (i != sumIndex) sum += frame[i];
    }
    frame[sumIndex] = static_cast<std::uint8_t>(sum);
    return frame;
}

void MeterLink::SendRequest() {
    if (!m_port.PortOpen()) return;
    const std::vector<std::uint8_t> frame = BuildRequest();
    m_port.Output(QByteArray(reinterpret_cast<const char*>(frame.data()),
                             static_cast<qsizetype>(frame.size())));
}

MeterLink::ReplyStatus MeterLink::ReadReplyFrame() {
    m_replyBuffer = toBytes(m_port.Input());
    if (m_replyBuffer.size() <= kSelectorIndex) return drop(ReplyStatus::DroppedShortRead);
    if (m_replyBuffer[kSelectorIndex] == kShortFormSelector) return ReplyStatus::Complete;

    // The tail of a long reply: poll the count, handling no other event meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + m_tailWait;
    while (m_port.InBufferCount() < kTailLength) {
        if (!m_port.PortOpen()) return drop(ReplyStatus::DroppedPortClosed);
        if (std::chrono::steady_clock::now() >= deadline) {
            return drop(ReplyStatus::DroppedTailTimeOut);
        }
    }
    m_extraBuffer = toBytes(m_port.Input());
    m_replyBuffer.resize(kLongFrameLength, 0x00);
    const std::size_t used = std::min(kTailBytesUsed, m_extraBuffer.size());
    std::copy_n(m_extraBuffer.begin(), used, m_replyBuffer.begin() + kFirstReadLength);
    return ReplyStatus::Complete;
}

MeterLink::ReplyStatus MeterLink::drop(ReplyStatus why) {
    m_replyBuffer.clear();
    if (m_port.PortOpen()) m_port.setInBufferCount(0);
    return why;
}

}  // namespace capture
