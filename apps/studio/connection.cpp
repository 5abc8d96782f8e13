#include "apps/studio/connection.h"

#include "decoders/families.h"
#include "platform/serial/port_map.h"

namespace studio {

capture::Connection loadConnection(QSettings& settings) {
    capture::Connection c;
    c.device = settings.value("connection/device").toString().toStdString();
    const int port = settings.value("connection/port", c.port).toInt();
    if (serial::PortMap::isValidPort(port)) c.port = port;
    // The decoder class as it was saved; only a class of a known family is taken.
    const std::string decoder = settings.value("connection/decoder").toString().toStdString();
    if (decoders::findMeterFamilyByClass(decoder)) c.decoderClass = decoder;
    return c;
}

void saveConnection(QSettings& settings, const capture::Connection& connection) {
    settings.setValue("connection/device", QString::fromStdString(connection.device));
    settings.setValue("connection/port", connection.port);
    settings.setValue("connection/decoder", QString::fromStdString(connection.decoderClass));
}

QString describeConnection(const capture::Connection& connection) {
    return connection.device.empty()
               ? QString::fromStdString(serial::PortMap::portLabel(connection.port))
               : QString::fromStdString(connection.device);
}

}  // namespace studio
