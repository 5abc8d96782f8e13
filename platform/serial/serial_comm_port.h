#pragma once

#include <QSerialPort>
#include <chrono>

#include "configured_comm_port.h"
#include "port_map.h"
#include "serial_error.h"

namespace serial {

// The serial port on QSerialPort. Received bytes are moved into a buffer of our own, which
// gives the receive-threshold rule an exact count whatever chunks QSerialPort reports.
class SerialCommPort : public ConfiguredCommPort {
    Q_OBJECT

public:
    // How long one InBufferCount() waits for new bytes when none are readable: short enough to
    // be unnoticed, long enough that a caller polling in a loop does not spin.
    static constexpr std::chrono::milliseconds kInputPollWait{1};
    // Output() hands its bytes to the device before returning; this bounds that hand-over.
    static constexpr std::chrono::milliseconds kWriteTimeout{1000};

    explicit SerialCommPort(QObject* parent = nullptr);
    explicit SerialCommPort(PortMap portMap, QObject* parent = nullptr);
    ~SerialCommPort() override;

    void setCommPort(int port) override;
    void setSettings(const QString& settings) override;
    bool PortOpen() const override { return m_port->isOpen(); }
    void setPortOpen(bool open) override;
    void Output(const QByteArray& bytes) override;
    QByteArray Input() override;
    int InBufferCount() override;
    void setInBufferCount(int count) override;
    int CommEvent() const override { return m_commEvent; }
    QString lastError() const override { return m_lastError; }

    // The device the current (or last) open reached.
    const PortIdentity& identity() const { return m_identity; }

private:
    // Code that must not raise OnComm from inside itself (an OnComm handler, a poll, a write)
    // holds one of these; arrivals meanwhile are signalled once it is over.
    class Busy {
    public:
        explicit Busy(SerialCommPort& port) : m_port(port) { ++m_port.m_busyDepth; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        SerialCommPort& m_port;
    };

    void openPort();
    void closePort();
    void applyLineSettings();
    SerialError::Cause classifyOpenFailure(QSerialPort::SerialPortError error) const;
    qsizetype pump(std::chrono::milliseconds wait);
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void checkReceiveEvent();
    void raise(int event);
    void loseDevice(const QString& detail);

    PortMap m_portMap;
    QSerialPort* m_port = nullptr;
    PortIdentity m_identity;
    QByteArray m_received;
    int m_commEvent = 0;
    QString m_lastError;
    int m_busyDepth = 0;
    bool m_arrivalPending = false;  // bytes came while busy; the receive rule is still to check
    bool m_checkQueued = false;
    quint64 m_session = 0;  // counts opens, so a late device-lost event is not pinned on a new one
};

}  // namespace serial
