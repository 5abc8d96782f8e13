#include "serial_error.h"

#include "port_map.h"

namespace serial {

SerialError::SerialError(Cause cause, const QString& message)
    : std::runtime_error(message.toStdString()), m_cause(cause) {}

SerialError SerialError::forPort(Cause cause, const PortIdentity& port, const QString& detail) {
    return SerialError(cause, describe(cause, port, detail));
}

QString SerialError::describe(Cause cause, const PortIdentity& port, const QString& detail) {
    const QString where = QStringLiteral("%1 (%2)").arg(
        QString::fromStdString(PortMap::portLabel(port.port)), port.device);
    QString text;
    switch (cause) {
        case Cause::NoSuchDevice:
            if (!port.linked) {
                text = QStringLiteral(
                           "%1: no such device. To use another device for this port, link it, "
                           "e.g.: ln -s /dev/ttyUSB0 %2")
                           .arg(where, port.link);
            } else {
                text = QStringLiteral(
                           "%1: no such device; %2 points to it. Plug in the adapter, or point "
                           "the link at the right device.")
                           .arg(where, port.link);
            }
            break;
        case Cause::PermissionDenied:
            text = QStringLiteral(
                       "%1: permission denied. Add your user to the dialout group "
                       "(sudo usermod -aG dialout $USER), then log out and in again.")
                       .arg(where);
            break;
        case Cause::InUse:
            text = QStringLiteral(
                       "%1: the port is in use by another program. Close that program or "
                       "choose another port.")
                       .arg(where);
            break;
        case Cause::NotResponding:
            text = QStringLiteral(
                       "%1: the device does not respond; there may be no serial port hardware "
                       "behind it. Choose another port.")
                       .arg(where);
            break;
        case Cause::DeviceLost:
            text = QStringLiteral(
                       "%1: the device went away (adapter unplugged or the other side closed); "
                       "the port has been closed.")
                       .arg(where);
            break;
        case Cause::PortClosed:
            text = QStringLiteral("%1: the port is not open.").arg(where);
            break;
        case Cause::WriteFailed:
            text = QStringLiteral("%1: sending failed.").arg(where);
            break;
        case Cause::BadSettings:
        case Cause::BadValue:
        case Cause::Other:
            text = QStringLiteral("%1: the port cannot be used.").arg(where);
            break;
    }
    if (!detail.isEmpty()) text += QStringLiteral(" (%1)").arg(detail);
    return text;
}

}  // namespace serial
