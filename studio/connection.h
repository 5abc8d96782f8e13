#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string>

#include "capture_cycle.h"
#include "port_map.h"
#include "reconnector.h"
#include "system_serial_port.h"

namespace studio {

// Where the meter is and which family it is: a device path (a USB adapter, a pty), or a port
// number reached through the comN links.
struct Connection {
    QString device;  // empty: the port number
    int port = serial::PortMap::kFirstPort;
    std::string decoderClass = lodrix::CaptureCycle::kDefaultDecoder;

    QString describe() const;  // "/dev/ttyUSB0" or "Com1"
    bool operator==(const Connection&) const = default;

    static Connection load(QSettings& settings);
    void save(QSettings& settings) const;
};

// The capture objects for one connection: port map, port, cycle and reconnector. Made anew
// when the connection changes.
class CaptureSession {
public:
    CaptureSession(const Connection& connection, lodrix::DecoderFactory& factory);
    ~CaptureSession();

    const Connection& connection() const { return m_connection; }
    serial::SystemSerialPort& port() { return m_port; }
    lodrix::CaptureCycle& cycle() { return m_cycle; }
    lodrix::Reconnector& reconnector() { return m_reconnector; }

private:
    Connection m_connection;
    serial::PortMap m_portMap;
    serial::SystemSerialPort m_port;
    lodrix::CaptureCycle m_cycle;
    lodrix::Reconnector m_reconnector;
};

}  // namespace studio
