/*
 * Wraps another port, passing each call through. Bytes that Input() returns are reported with
 * bytesReceived. A discard to zero first reads the waiting bytes so bytesDiscarded can report
 * them.
 */
#include "tapped_comm_port.h"

namespace lodrix_log {

TappedCommPort::TappedCommPort(serial::CommPortInterface& inner, QObject* parent)
    : serial::CommPortInterface(parent), m_inner(inner) {
    // Relays the inner port's OnComm, so anything connected to the tap sees the inner port's
    // events.
    connect(&m_inner, &serial::CommPortInterface::OnComm, this, &serial::CommPortInterface::OnComm);
}

QByteArray TappedCommPort::Input() {
    QByteArray bytes = m_inner.Input();
    if (!bytes.isEmpty()) emit bytesReceived(bytes);
    return bytes;
}

void TappedCommPort::setInBufferCount(int count) {
    QByteArray waiting;
    // Only a discard to zero on an open port drains first. The loop stops when reads come back
    // empty or 4096 or more bytes are gathered, and the last read can pass the limit. The inner
    // discard then drops the rest, and the signal comes after it.
    if (count == 0 && m_inner.PortOpen()) {
        while (waiting.size() < kMaxShownDiscard) {
            const QByteArray bytes = m_inner.Input();
            if (bytes.isEmpty()) break;
            waiting += bytes;
        }
    }
    m_inner.setInBufferCount(count);
    if (!waiting.isEmpty()) emit bytesDiscarded(waiting);
}

}  // namespace lodrix_log
