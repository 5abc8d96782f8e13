#pragma once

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

// An error of the serial layer, with a message a person can act on: it names the port
// ("Com1"), the device and the cause.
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

    SerialError(Cause cause, const QString& message);

    // The message for a failure on a port; `detail` is the system's own words, added where the
    // cause alone does not say enough.
    static SerialError forPort(Cause cause, const PortIdentity& where, const QString& detail = {});
    static QString describe(Cause cause, const PortIdentity& where, const QString& detail = {});

    Cause cause() const { return m_cause; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Cause m_cause = Cause::Other;
};

}  // namespace serial
