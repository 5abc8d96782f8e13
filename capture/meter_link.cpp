#include "capture/meter_link.h"

#include "protocol/meter_protocol.h"

namespace capture {
namespace {

std::span<const std::uint8_t> span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// The most a tail read takes; bytes beyond it stay for the next reply.
constexpr qsizetype kTailReadLimit = protocol::kFirstReadLength;

}  // namespace

MeterLink::MeterLink(serial::SerialPort& port, std::chrono::milliseconds tailWait)
    : m_port(port), m_tailWait(tailWait) {}

const serial::LineSettings& MeterLink::lineSettings() {
    static const serial::LineSettings settings =
        serial::LineSettings::parse(QStringLiteral("9600,N,8,1"));
    return settings;
}

void MeterLink::open(int port) {
    m_port.setReceiveLimit(kReceiveLimit);
    m_port.open(port, lineSettings());
}

void MeterLink::sendRequest() {
    if (!m_port.isOpen()) return;
    const auto request = protocol::requestFrame();
    m_port.write(QByteArray(reinterpret_cast<const char*>(request.data()),
                            static_cast<qsizetype>(request.size())));
}

bool MeterLink::replyWaiting() const {
    return m_port.waiting() >= static_cast<qsizetype>(protocol::kFirstReadLength);
}

MeterLink::ReplyStatus MeterLink::readReply() {
    m_pieces.clear();
    m_dropped.clear();
    const QByteArray first = m_port.take(protocol::kFirstReadLength);
    m_pieces.push_back(first);
    if (protocol::isShortForm(span(first))) {
        if (protocol::isPlainlyNotAReply(span(first), {})) return drop(ReplyStatus::DroppedBadFrame);
        m_frame = protocol::measurementFrame(span(first));
        return ReplyStatus::Complete;
    }
    if (!protocol::startsLikeAReply(span(first))) {
        return drop(ReplyStatus::DroppedBadFrame);  // no need to wait for a tail
    }
    // The tail of a long reply; no other event is handled meanwhile.
    if (!m_port.waitForBytes(protocol::kTailLength, m_tailWait)) {
        return drop(m_port.isOpen() ? ReplyStatus::DroppedTailTimeOut
                                    : ReplyStatus::DroppedPortClosed);
    }
    const QByteArray tail = m_port.take(kTailReadLimit);
    m_pieces.push_back(tail);
    if (protocol::isPlainlyNotAReply(span(first), span(tail))) {
        return drop(ReplyStatus::DroppedBadFrame);
    }
    m_frame = protocol::measurementFrame(span(first), span(tail));
    return ReplyStatus::Complete;
}

QByteArray MeterLink::discardWaiting() {
    return m_port.discardInput();
}

MeterLink::ReplyStatus MeterLink::drop(ReplyStatus why) {
    m_frame.clear();
    if (m_port.isOpen()) m_dropped = m_port.discardInput();
    return why;
}

}  // namespace capture
