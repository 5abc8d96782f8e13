#pragma once

#include <QMetaType>
#include <QString>
#include <stdexcept>

namespace serial {

// Which port an error is about: its number, the device it leads to, and the comN link path,
// which chose the device when `linked` (else the /dev/ttyS fallback did).
struct PortIdentity {
    int port = 0;
    QString device;
    QString link;
    bool linked = false;
};

// An error of the serial layer: its cause, the port it is about, the system's own words where
// they add something, and a message a person can act on.
class SerialError : public std::runtime_error {
public:
    enum class Cause {
        NoSuchDevice,
        PermissionDenied,
        InUse,
        NotResponding,
        DeviceLost,
        PortClosed,
        WriteFailed,
        BadSettings,
        BadValue,
        Other,
    };
    // How a message names the port: "Com1 (/dev/ttyUSB0)", or the device alone for a program
    // that was given a device path.
    enum class Naming { PortAndDevice, DeviceOnly };

    SerialError() : SerialError(Cause::Other, QString()) {}  // for Qt's value types
    // An error that is not about a port (a bad value): the message is the whole text.
    SerialError(Cause cause, const QString& message);
    // An error on a port; the message follows from the cause.
    SerialError(Cause cause, const PortIdentity& port, const QString& detail = {});

    static QString describe(Cause cause, const PortIdentity& port, const QString& detail = {},
                            Naming naming = Naming::PortAndDevice);

    Cause cause() const { return m_cause; }
    const PortIdentity& port() const { return m_port; }
    const QString& detail() const { return m_detail; }
    QString message() const { return QString::fromUtf8(what()); }
    // The message naming the port as `naming` says (the whole text for an error without port).
    QString message(Naming naming) const;

private:
    Cause m_cause = Cause::Other;
    PortIdentity m_port;
    QString m_detail;
    bool m_aboutPort = false;
};

}  // namespace serial

Q_DECLARE_METATYPE(serial::SerialError)
