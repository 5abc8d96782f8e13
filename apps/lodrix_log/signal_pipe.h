#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace lodrix_log {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal: the handler only writes the signal number
// to a pipe (async-signal-safe); a socket notifier reads it on the event loop.
class SignalPipe : public QObject {
    Q_OBJECT

public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    bool isValid() const { return m_notifier != nullptr; }

signals:
    void signalled(int number);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace lodrix_log
