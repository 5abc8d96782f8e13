#pragma once

#include <QList>

#include "configured_comm_port.h"
#include "serial_error.h"

namespace serial {

// A scripted stand-in for the serial port: tests hand it the bytes that "arrive" and read back
// what was written. It accepts and refuses settings exactly as the real port does, and raises
// its events synchronously, inside the call that causes them.
class FakeCommPort : public ConfiguredCommPort {
    Q_OBJECT

public:
    using ConfiguredCommPort::ConfiguredCommPort;

    // Bytes arrive now; the receive event follows the RThreshold rule.
    void deliver(const QByteArray& bytes);
    // Bytes that arrive while the caller polls: each InBufferCount() call hands over the next
    // chunk, as a blocking wait would see them, without raising an event.
    void deliverWhilePolled(const QList<QByteArray>& chunks);
    // The next setPortOpen(true) / setPortOpen(false) fails with this message.
    void failNextOpen(const QString& message);
    void failNextClose(const QString& message);
    // The device goes away: the port closes and OnComm comes with kCommEventDeviceLost.
    void loseDevice(const QString& message);

    // One entry per Output() call.
    const QList<QByteArray>& outputs() const { return m_outputs; }
    int openCount() const { return m_openCount; }

    void setCommPort(int port) override;
    bool PortOpen() const override { return m_open; }
    void setPortOpen(bool open) override;
    void Output(const QByteArray& bytes) override;
    QByteArray Input() override;
    int InBufferCount() override;
    void setInBufferCount(int count) override;
    int CommEvent() const override { return m_commEvent; }
    QString lastError() const override { return m_lastError; }

private:
    PortIdentity identity() const;
    void append(const QByteArray& bytes);

    bool m_open = false;
    QByteArray m_received;
    QList<QByteArray> m_pollChunks;
    QList<QByteArray> m_outputs;
    QString m_openFailure;
    QString m_closeFailure;
    QString m_lastError;
    int m_commEvent = 0;
    int m_openCount = 0;
};

}  // namespace serial
