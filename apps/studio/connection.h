#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>

#include "capture/capture_cycle.h"
#include "capture/reconnector.h"
#include "platform/serial/port_map.h"
#include "platform/serial/system_serial_port.h"

namespace studio {

// Where the meter is and which family it is: a device path (a USB adapter, a pty), or a port
// number reached through the comN links.
struct Connection {
    QString device;  // empty: the port number
    int port = serial::PortMap::kFirstPort;
    std::string decoderClass = capture::CaptureCycle::kDefaultDecoder;

    QString describe() const;  // "/dev/ttyUSB0" or "Com1"
    bool operator==(const Connection&) const = default;

    static Connection load(QSettings& settings);
    void save(QSettings& settings) const;
};

// The capture objects for one connection: port map, port, cycle and reconnector. Made anew
// when the connection changes.
class CaptureSession {
public:
    CaptureSession(const Connection& connection, capture::DecoderFactory& factory);
    ~CaptureSession();

    const Connection& connection() const { return m_connection; }
    serial::SystemSerialPort& port() { return m_port; }
    capture::CaptureCycle& cycle() { return m_cycle; }
    capture::Reconnector& reconnector() { return m_reconnector; }

private:
    Connection m_connection;
    serial::PortMap m_portMap;
    serial::SystemSerialPort m_port;
    capture::CaptureCycle m_cycle;
    capture::Reconnector m_reconnector;
};

}  // namespace studio
