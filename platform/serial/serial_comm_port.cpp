#include "serial_comm_port.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <filesystem>

namespace serial {

SerialCommPort::SerialCommPort(QObject* parent) : SerialCommPort(PortMap(), parent) {}

SerialCommPort::SerialCommPort(PortMap portMap, QObject* parent)
    : ConfiguredCommPort(parent), m_portMap(std::move(portMap)), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &SerialCommPort::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialCommPort::onErrorOccurred);
}

SerialCommPort::~SerialCommPort() {
    if (m_port->isOpen()) m_port->close();
}

SerialCommPort::Busy::~Busy() {
    if (--m_port.m_busyDepth == 0 && m_port.m_arrivalPending && !m_port.m_checkQueued) {
        m_port.m_checkQueued = true;
        QMetaObject::invokeMethod(&m_port, &SerialCommPort::checkReceiveEvent,
                                  Qt::QueuedConnection);
    }
}

void SerialCommPort::setCommPort(int port) {
    if (m_port->isOpen()) {
        throw SerialError(SerialError::Cause::BadValue,
                          QStringLiteral("%1 is open: close it before choosing another port.")
                              .arg(QString::fromStdString(PortMap::portLabel(CommPort()))));
    }
    m_config.setCommPort(port);
}

void SerialCommPort::setSettings(const QString& settings) {
    m_config.setSettings(settings);
    if (m_port->isOpen()) applyLineSettings();
}

void SerialCommPort::setPortOpen(bool open) {
    if (open == m_port->isOpen()) return;
    if (open) {
        openPort();
    } else {
        closePort();
    }
}

void SerialCommPort::applyLineSettings() {
    const LineSettings& line = m_config.lineSettings();
    m_port->setBaudRate(line.baudRate());
    m_port->setParity(line.parity());
    m_port->setDataBits(line.dataBits());
    m_port->setStopBits(line.stopBits());
}

void SerialCommPort::openPort() {
    namespace fs = std::filesystem;
    const int port = m_config.commPort();
    const PortDevice device = m_portMap.resolve(port);
    m_identity = {port, QString::fromStdString(device.device.string()),
                  QString::fromStdString(m_portMap.linkPath(port).string()), !device.link.empty()};

    // Checked first because QSerialPort reports a missing permission and a port in use alike.
    std::error_code ec;
    if (!fs::exists(device.device, ec)) {
        throw SerialError::forPort(SerialError::Cause::NoSuchDevice, m_identity);
    }
    const QByteArray path = QFile::encodeName(m_identity.device);
    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        throw SerialError::forPort(SerialError::Cause::PermissionDenied, m_identity);
    }

    m_port->setPortName(m_identity.device);
    applyLineSettings();
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port->error();
        const QString detail = m_port->errorString();
        m_port->clearError();
        const SerialError::Cause cause = classifyOpenFailure(error);
        const bool needsDetail =
            cause == SerialError::Cause::Other || cause == SerialError::Cause::NotResponding;
        throw SerialError::forPort(cause, m_identity, needsDetail ? detail : QString());
    }
    // Bytes that arrived before the open are not part of this session.
    m_port->clear(QSerialPort::Input);
    m_received.clear();
    m_lastError.clear();
    m_commEvent = 0;
    ++m_session;
}

SerialError::Cause SerialCommPort::classifyOpenFailure(QSerialPort::SerialPortError error) const {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return SerialError::Cause::NoSuchDevice;
        case QSerialPort::PermissionError: {
            // Lock file held, or TIOCEXCL (EBUSY): another program has the port; unless the
            // lock file could not be made at all, or the device itself refuses us.
            const QString noLockFile = QCoreApplication::translate(
                "QSerialPort", "Permission error while creating lock file");
            if (m_port->errorString() == noLockFile) return SerialError::Cause::Other;
            const QByteArray path = QFile::encodeName(m_identity.device);
            if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
                return SerialError::Cause::PermissionDenied;
            }
            return SerialError::Cause::InUse;
        }
        case QSerialPort::ResourceError:
            return SerialError::Cause::NotResponding;
        default:
            return SerialError::Cause::Other;
    }
}

void SerialCommPort::closePort() {
    m_port->close();
    m_received.clear();
}

void SerialCommPort::Output(const QByteArray& bytes) {
    if (!m_port->isOpen()) {
        if (!m_lastError.isEmpty()) throw SerialError(SerialError::Cause::DeviceLost, m_lastError);
        throw SerialError::forPort(
            SerialError::Cause::PortClosed,
            {CommPort(), m_identity.device, m_identity.link, m_identity.linked});
    }
    if (bytes.isEmpty()) return;
    Busy busy(*this);
    if (m_port->write(bytes) != bytes.size()) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        throw SerialError::forPort(SerialError::Cause::WriteFailed, m_identity, detail);
    }
    // QSerialPort writes from the event loop; hand the bytes over now, so that they go out as
    // one piece even when the caller blocks, and a failure is reported here.
    while (m_port->isOpen() && m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(static_cast<int>(kWriteTimeout.count()))) break;
    }
    if (!m_port->isOpen()) throw SerialError(SerialError::Cause::DeviceLost, m_lastError);
    if (m_port->bytesToWrite() > 0) {
        const QString detail = m_port->errorString();
        m_port->clearError();
        throw SerialError::forPort(SerialError::Cause::WriteFailed, m_identity, detail);
    }
}

QByteArray SerialCommPort::Input() {
    if (!m_port->isOpen()) return {};
    Busy busy(*this);
    pump(std::chrono::milliseconds::zero());
    const qsizetype take = m_config.inputTake(m_received.size());
    QByteArray taken = m_received.left(take);
    m_received.remove(0, take);
    return taken;
}

int SerialCommPort::InBufferCount() {
    if (!m_port->isOpen()) return 0;
    Busy busy(*this);
    pump(kInputPollWait);
    return static_cast<int>(m_received.size());
}

void SerialCommPort::setInBufferCount(int count) {
    if (count != 0) {
        throw SerialError(
            SerialError::Cause::BadValue,
            QStringLiteral("InBufferCount can only be set to 0 (got %1).").arg(count));
    }
    if (m_port->isOpen()) m_port->clear(QSerialPort::Input);
    m_received.clear();
    m_arrivalPending = false;
}

qsizetype SerialCommPort::pump(std::chrono::milliseconds wait) {
    if (m_port->bytesAvailable() == 0) {
        m_port->waitForReadyRead(static_cast<int>(wait.count()));
        // A device that went away during the wait is closed by now.
        if (!m_port->isOpen()) return 0;
    }
    QByteArray bytes = m_port->readAll();
    if (m_config.nullDiscard()) bytes.replace('\0', QByteArray());
    m_received += bytes;
    if (!bytes.isEmpty()) m_arrivalPending = true;
    return bytes.size();
}

void SerialCommPort::onReadyRead() {
    if (!m_port->isOpen()) return;
    if (m_port->bytesAvailable() == 0) return;
    pump(std::chrono::milliseconds::zero());
    if (m_busyDepth == 0) checkReceiveEvent();
}

void SerialCommPort::checkReceiveEvent() {
    m_checkQueued = false;
    if (!m_arrivalPending || !m_port->isOpen()) return;
    m_arrivalPending = false;
    if (m_config.receiveEventDue(m_received.size())) raise(kCommEventReceive);
}

void SerialCommPort::raise(int event) {
    Busy busy(*this);
    m_commEvent = event;
    emit OnComm();
}

void SerialCommPort::onErrorOccurred(QSerialPort::SerialPortError error) {
    switch (error) {
        // A wait that timed out and DTR/RTS calls on a pseudo-terminal are no faults.
        case QSerialPort::NoError:
        case QSerialPort::TimeoutError:
        case QSerialPort::UnsupportedOperationError:
        case QSerialPort::NotOpenError:
        case QSerialPort::OpenError:
        case QSerialPort::WriteError:
            return;
        default:
            break;
    }
    // Any read or resource error while open means the device is gone. After a hang-up Qt 6.4
    // reports the zero-byte read with a stale errno, so its text would mislead: leave it out.
    if (m_port->isOpen()) loseDevice({});
}

void SerialCommPort::loseDevice(const QString& detail) {
    // Closing first disarms the read notifier, which otherwise fires again and again.
    m_port->close();
    m_port->clearError();
    m_received.clear();
    m_arrivalPending = false;
    m_lastError = SerialError::describe(SerialError::Cause::DeviceLost, m_identity, detail);
    const quint64 session = m_session;
    // Raised from the event loop: the loss may be noticed deep inside a read or a write.
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            if (session == m_session && !m_port->isOpen()) raise(kCommEventDeviceLost);
        },
        Qt::QueuedConnection);
}

}  // namespace serial
