#include "capture/reconnector.h"

#include <filesystem>

#include "platform/serial/serial_port.h"

namespace capture {

Reconnector::Reconnector(CaptureCycle& cycle, serial::SerialPort& port, serial::PortMap portMap,
                         QObject* parent)
    : QObject(parent), m_cycle(cycle), m_port(port), m_portMap(std::move(portMap)) {
    m_timer.setInterval(kInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Reconnector::tick);
    connect(&m_cycle, &CaptureCycle::failed, this, &Reconnector::onFailure);
}

void Reconnector::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled && m_timer.isActive()) {
        m_timer.stop();
        closeGap();
    }
}

std::chrono::milliseconds Reconnector::withoutLink() const {
    const auto open = m_timer.isActive() ? std::chrono::milliseconds(m_lostClock.elapsed())
                                         : std::chrono::milliseconds(0);
    return m_withoutLink + open;
}

void Reconnector::onFailure(const CaptureFailure& failure) {
    using Kind = CaptureFailure::Kind;
    if (!m_enabled || m_timer.isActive()) return;  // a failed reopen: tried again at the next tick
    if (failure.kind != Kind::DeviceLost && failure.kind != Kind::WriteFailed) return;
    ++m_losses;
    m_wasLinked = m_port.identity().linked;
    m_lostClock.start();
    m_timer.start();
    emit linkLost(failure);
}

bool Reconnector::mayBeBack() const {
    const serial::PortDevice device = m_portMap.resolve(m_cycle.portNumber());
    if (m_wasLinked && device.link.empty()) return false;
    std::error_code ec;
    return std::filesystem::exists(device.device, ec);
}

void Reconnector::tick() {
    if (!m_enabled || !mayBeBack()) return;
    if (m_cycle.state() != CaptureState::Capturing) m_cycle.toggle();
    if (m_cycle.state() != CaptureState::Capturing) return;
    m_timer.stop();
    const std::chrono::milliseconds gap(m_lostClock.elapsed());
    m_withoutLink += gap;
    emit linkBack(gap);
}

void Reconnector::closeGap() {
    m_withoutLink += std::chrono::milliseconds(m_lostClock.elapsed());
}

}  // namespace capture
