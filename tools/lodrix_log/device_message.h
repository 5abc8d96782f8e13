#pragma once

#include <string>

namespace lodrix_log {

// The serial layer names a port in its messages ("Com1 (/dev/ttyUSB0): ..."); when the user
// gave a device path instead of a port number, the message should name only the device.
class DeviceMessage {
public:
    static std::string withoutPortLabel(const std::string& message);
};

}  // namespace lodrix_log
