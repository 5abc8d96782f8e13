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

// The serial devices the system lists (pseudo-terminals are never among them).
std::vector<ListedDevice> systemDevices();
// The comN links of the ports folder that exist, with the devices they lead to.
std::vector<PortLink> portLinks(const serial::PortMap& map);

}  // namespace capture
