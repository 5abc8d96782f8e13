#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

#include "capture/capture_cycle.h"
#include "platform/serial/port_map.h"

namespace serial {
class SerialPort;
}

namespace capture {

// Brings capture back after the device went away: while enabled, a lost device (or a failed
// request) starts tries every kInterval to start capture again, each made only once the port's
// device exists again. A port reached through a comN link waits for a link again, not for the
// /dev/ttyS fallback. Counts the losses and the time without a link.
class Reconnector : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    Reconnector(CaptureCycle& cycle, serial::SerialPort& port, serial::PortMap portMap,
                QObject* parent = nullptr);

    // Enabled while the user wants capture; disabling ends any tries.
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    bool reconnecting() const { return m_timer.isActive(); }
    long losses() const { return m_losses; }
    // Time without a link so far, a gap still open included.
    std::chrono::milliseconds withoutLink() const;

signals:
    // Capture stopped for a lost link; tries begin.
    void linkLost(const capture::CaptureFailure& failure);
    // Capture runs again after a gap of `gap`.
    void linkBack(std::chrono::milliseconds gap);

private:
    void onFailure(const CaptureFailure& failure);
    void tick();
    bool mayBeBack() const;
    void closeGap();

    CaptureCycle& m_cycle;
    serial::SerialPort& m_port;
    serial::PortMap m_portMap;
    QTimer m_timer;
    QElapsedTimer m_lostClock;
    bool m_enabled = false;
    bool m_wasLinked = false;  // the lost open went through a comN link
    long m_losses = 0;
    std::chrono::milliseconds m_withoutLink{0};
};

}  // namespace capture
