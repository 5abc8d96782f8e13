#include "apps/studio/connection.h"

#include "decoders/reading/typed_reading.h"

namespace studio {
namespace {

serial::PortMap portMapFor(const Connection& c) {
    return c.device.isEmpty() ? serial::PortMap()
                              : serial::PortMap::forDevice(c.device.toStdString());
}

}  // namespace

QString Connection::describe() const {
    return device.isEmpty() ? QString::fromStdString(serial::PortMap::portLabel(port)) : device;
}

Connection Connection::load(QSettings& settings) {
    Connection c;
    c.device = settings.value("connection/device").toString();
    const int port = settings.value("connection/port", c.port).toInt();
    if (serial::PortMap::isValidPort(port)) c.port = port;
    const std::string decoder = settings.value("connection/decoder").toString().toStdString();
    if (decoders::familyOfClass(decoder)) c.decoderClass = decoder;
    return c;
}

void Connection::save(QSettings& settings) const {
    settings.setValue("connection/device", device);
    settings.setValue("connection/port", port);
    settings.setValue("connection/decoder", QString::fromStdString(decoderClass));
}

CaptureSession::CaptureSession(const Connection& connection, capture::DecoderFactory& factory)
    : m_connection(connection),
      m_portMap(portMapFor(connection)),
      m_port(m_portMap),
      m_cycle(m_port, factory),
      m_reconnector(m_cycle, m_port, m_portMap) {
    m_cycle.load();
    m_cycle.setPortNumber(connection.device.isEmpty() ? connection.port
                                                      : serial::PortMap::kFirstPort);
    m_cycle.setDecoderClass(connection.decoderClass);
}

CaptureSession::~CaptureSession() {
    m_reconnector.setEnabled(false);
    m_cycle.unload();
}

}  // namespace studio
