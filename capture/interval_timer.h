#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace lodrix {

// A timer with an interval and an enabled flag: interval 0 never fires; an enabled timer with a
// non-zero interval fires every interval; enabling it, or setting the interval while it runs,
// starts its countdown anew. Precise: the intervals are exact figures.
class IntervalTimer : public QObject {
    Q_OBJECT
public:
    explicit IntervalTimer(QObject* parent = nullptr);

    std::chrono::milliseconds interval() const { return m_interval; }
    void setInterval(std::chrono::milliseconds interval);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool running() const { return m_timer.isActive(); }

signals:
    void fired();

private:
    void apply();

    QTimer m_timer;
    std::chrono::milliseconds m_interval{0};
    bool m_enabled = true;
};

}  // namespace lodrix
