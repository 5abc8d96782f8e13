#pragma once

#include <QSerialPort>
#include <QString>

namespace serial {

// The line settings text "9600,N,8,1": baud rate, parity letter (N, E, O, M, S), data bits
// (5 to 8), stop bits (1 or 2).
class LineSettings {
public:
    // Throws SerialError (cause BadSettings) naming the faulty field; nothing is half applied
    // because the caller gets either a whole value or the exception.
    static LineSettings parse(const QString& text);

    qint32 baudRate() const { return m_baudRate; }
    QSerialPort::Parity parity() const { return m_parity; }
    QSerialPort::DataBits dataBits() const { return m_dataBits; }
    QSerialPort::StopBits stopBits() const { return m_stopBits; }

private:
    qint32 m_baudRate = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
};

}  // namespace serial
