#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>

namespace support {

// Runs the event loop until `done()` holds or `limit` passes; returns done().
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    QDeadlineTimer deadline(limit);
    QTimer wake;  // the loop sleeps between events instead of spinning
    wake.start(5);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// Runs the event loop for `span` whatever happens.
inline void spin(std::chrono::milliseconds span) {
    waitUntil([] { return false; }, span);
}

}  // namespace support
