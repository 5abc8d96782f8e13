#include "interval_timer.h"

namespace lodrix {

IntervalTimer::IntervalTimer(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::fired);
}

void IntervalTimer::setInterval(std::chrono::milliseconds interval) {
    m_interval = interval;
    apply();
}

void IntervalTimer::setEnabled(bool enabled) {
    m_enabled = enabled;
    apply();
}

void IntervalTimer::apply() {
    if (m_enabled && m_interval.count() > 0) {
        m_timer.start(m_interval);  // (re)starts the countdown
    } else {
        m_timer.stop();
    }
}

}  // namespace lodrix
