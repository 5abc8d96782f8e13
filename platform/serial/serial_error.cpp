#include "platform/serial/serial_error.h"

#include "platform/serial/port_map.h"

namespace serial {

SerialError::SerialError(Cause cause, const QString& message)
    : std::runtime_error(message.toStdString()), m_cause(cause) {}

SerialError::SerialError(Cause cause, const PortIdentity& port, const QString& detail)
    : std::runtime_error(describe(cause, port, detail).toStdString()),
      m_cause(cause),
      m_port(port),
      m_detail(detail),
      m_aboutPort(true) {}

QString SerialError::message(Naming naming) const {
    return m_aboutPort ? describe(m_cause, m_port, m_detail, naming) : message();
}

QString SerialError::describe(Cause cause, const PortIdentity& port, const QString& detail,
                              Naming naming) {
    const QString where =
        naming == Naming::DeviceOnly
            ? port.device
            : QStringLiteral("%1 (%2)").arg(QString::fromStdString(PortMap::portLabel(port.port)),
                                            port.device);
    QString text;
    switch (cause) {
        case Cause::NoSuchDevice:
            if (naming == Naming::DeviceOnly) {
                text = QStringLiteral("%1: no such device").arg(where);
            } else if (!port.linked) {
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
