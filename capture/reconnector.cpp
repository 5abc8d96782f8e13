#include "capture/reconnector.h"

#include <filesystem>

namespace capture {

Reconnector::Reconnector(serial::PortMap portMap, Reopen reopen, std::chrono::milliseconds interval,
                         QObject* parent)
    : QObject(parent), m_portMap(std::move(portMap)), m_reopen(std::move(reopen)) {
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Reconnector::tick);
}

std::chrono::milliseconds Reconnector::interval() const {
    return std::chrono::milliseconds(m_timer.interval());
}

std::chrono::milliseconds Reconnector::withoutLink() const {
    const auto open = m_timer.isActive() ? std::chrono::milliseconds(m_lostClock.elapsed())
                                         : std::chrono::milliseconds(0);
    return m_withoutLink + open;
}

void Reconnector::begin(int port, bool linked) {
    if (m_timer.isActive()) return;
    ++m_losses;
    m_port = port;
    m_wasLinked = linked;
    m_lostClock.start();
    m_timer.start();
}

void Reconnector::cancel() {
    if (!m_timer.isActive()) return;
    m_timer.stop();
    m_withoutLink += std::chrono::milliseconds(m_lostClock.elapsed());
}

bool Reconnector::mayBeBack() const {
    const serial::PortDevice device = m_portMap.resolve(m_port);
    if (m_wasLinked && device.link.empty()) return false;
    std::error_code ec;
    return std::filesystem::exists(device.device, ec);
}

void Reconnector::tick() {
    if (!mayBeBack() || !m_reopen()) return;
    m_timer.stop();
    const std::chrono::milliseconds gap(m_lostClock.elapsed());
    m_withoutLink += gap;
    emit linkBack(gap);
}

}  // namespace capture
