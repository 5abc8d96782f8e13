#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/serial/port_map.h"

namespace capture {

// Brings capture back after the link was lost: tries every interval to capture again, each try
// made only once the port's device exists again. A port reached through a comN link waits for
// a link again, not for the /dev/ttyS fallback. Counts the losses and the time without a link.
class Reconnector : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{2000};
    // One try: opens the port and starts capture again; true when capture runs.
    using Reopen = std::function<bool()>;

    Reconnector(serial::PortMap portMap, Reopen reopen,
                std::chrono::milliseconds interval = kInterval, QObject* parent = nullptr);

    // The link on port number `port` was lost (reached through a comN link when `linked`):
    // tries begin.
    void begin(int port, bool linked);
    // No more tries; a gap still open ends now.
    void cancel();
    bool active() const { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const;
    long losses() const { return m_losses; }
    // Time without a link so far, a gap still open included.
    std::chrono::milliseconds withoutLink() const;

signals:
    // Capture runs again after a gap of `gap`.
    void linkBack(std::chrono::milliseconds gap);

private:
    void tick();
    bool mayBeBack() const;

    serial::PortMap m_portMap;
    Reopen m_reopen;
    QTimer m_timer;
    QElapsedTimer m_lostClock;
    int m_port = serial::PortMap::kFirstPort;
    bool m_wasLinked = false;  // the lost open went through a comN link
    long m_losses = 0;
    std::chrono::milliseconds m_withoutLink{0};
};

}  // namespace capture
