#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace serial {

// The serial port as the capture program uses it: the members of a serial communications
// control (port number, settings, receive threshold, open/close, output, input, event).
// Errors of setPortOpen, setSettings and Output are thrown as SerialError.
class CommPortInterface : public QObject {
    Q_OBJECT

public:
    static constexpr int kCommEventReceive = 2;
    // Not a serial-control event number: the device went away while open (hang-up, adapter
    // pulled). The port is already closed when it is raised, and lastError() says why.
    static constexpr int kCommEventDeviceLost = 1100;
    static constexpr int kInputModeText = 0;
    static constexpr int kInputModeBinary = 1;

    using QObject::QObject;
    ~CommPortInterface() override = default;

    // Port number 1 to 16 for the next open; changed only while closed.
    virtual int CommPort() const = 0;
    virtual void setCommPort(int port) = 0;
    // "9600,N,8,1"; a malformed text is refused whole.
    virtual QString Settings() const = 0;
    virtual void setSettings(const QString& settings) = 0;
    // Most bytes one Input() takes; 0 takes everything waiting.
    virtual int InputLen() const = 0;
    virtual void setInputLen(int length) = 0;
    // OnComm with CommEvent 2 comes on each arrival that leaves at least this many bytes
    // waiting; 0 switches the receive event off.
    virtual int RThreshold() const = 0;
    virtual void setRThreshold(int threshold) = 0;
    virtual int InputMode() const = 0;
    virtual void setInputMode(int mode) = 0;
    // true drops received 0x00 bytes.
    virtual bool NullDiscard() const = 0;
    virtual void setNullDiscard(bool discard) = 0;
    // true opens with CommPort and Settings, false closes.
    virtual bool PortOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;
    // Writes the bytes in order, in one operation.
    virtual void Output(const QByteArray& bytes) = 0;
    // Up to InputLen waiting bytes, oldest first, removed from the receive buffer.
    virtual QByteArray Input() = 0;
    // Bytes waiting; new arrivals count even when the caller polls without returning to the
    // event loop.
    virtual int InBufferCount() = 0;
    // Only 0 may be set: discards every byte waiting.
    virtual void setInBufferCount(int count) = 0;
    // Reason of the last OnComm.
    virtual int CommEvent() const = 0;
    // Why the device was lost (empty while nothing went wrong since the last open).
    virtual QString lastError() const = 0;

signals:
    void OnComm();
};

}  // namespace serial
