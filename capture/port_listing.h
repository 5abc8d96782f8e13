#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial/port_map.h"

namespace capture {

// A serial device as the system describes it.
struct ListedDevice {
    std::string device;  // e.g. /dev/ttyUSB0, links followed
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
    std::string serialNumber;
    std::string description;
    std::string manufacturer;
};

// A comN link of the ports folder and the device it leads to.
struct PortLink {
    int port = 0;
    std::string link;
    std::string target;  // links followed where the target exists
    bool targetExists = false;
};

// What --list shows: each device with the ComN links that point at it, then the links that
// point at devices not listed (pseudo-terminals, unplugged adapters).
class PortListing {
public:
    static std::vector<ListedDevice> systemDevices();
    static std::vector<PortLink> links(const serial::PortMap& map);
    static std::string format(const std::vector<ListedDevice>& devices,
                              const std::vector<PortLink>& links);
};

}  // namespace capture
