#include "capture/port_listing.h"

#include <QSerialPortInfo>
#include <filesystem>
#include <sstream>

namespace capture {
namespace {

namespace fs = std::filesystem;

std::string hex4(std::uint16_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

std::string realPath(const std::string& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    return ec ? path : real.string();
}

}  // namespace

std::vector<ListedDevice> PortListing::systemDevices() {
    std::vector<ListedDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ListedDevice d;
        d.device = realPath(info.systemLocation().toStdString());
        if (info.hasVendorIdentifier()) d.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier()) d.productId = info.productIdentifier();
        d.serialNumber = info.serialNumber().toStdString();
        d.description = info.description().toStdString();
        d.manufacturer = info.manufacturer().toStdString();
        devices.push_back(std::move(d));
    }
    return devices;
}

std::vector<PortLink> PortListing::links(const serial::PortMap& map) {
    std::vector<PortLink> found;
    for (int port = serial::PortMap::kFirstPort; port <= serial::PortMap::kLastPort; ++port) {
        const serial::PortDevice resolved = map.resolve(port);
        if (resolved.link.empty()) continue;
        std::error_code ec;
        found.push_back({port, resolved.link.string(), resolved.device.string(),
                         fs::exists(resolved.device, ec)});
    }
    return found;
}

std::string PortListing::format(const std::vector<ListedDevice>& devices,
                                const std::vector<PortLink>& links) {
    std::ostringstream out;
    std::vector<bool> shown(links.size(), false);
    if (devices.empty()) out << "no serial devices listed by the system\n";
    for (const ListedDevice& d : devices) {
        out << d.device << '\n';
        if (d.vendorId || d.productId) {
            out << "  usb id:       " << (d.vendorId ? hex4(*d.vendorId) : "????") << ':'
                << (d.productId ? hex4(*d.productId) : "????") << '\n';
        }
        if (!d.serialNumber.empty()) out << "  serial:       " << d.serialNumber << '\n';
        if (!d.description.empty()) out << "  description:  " << d.description << '\n';
        if (!d.manufacturer.empty()) out << "  manufacturer: " << d.manufacturer << '\n';
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (links[i].target != d.device) continue;
            out << "  linked as:    " << serial::PortMap::portLabel(links[i].port) << " ("
                << links[i].link << ")\n";
            shown[i] = true;
        }
    }
    bool heading = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (shown[i]) continue;
        if (!heading) {
            out << "links to devices not listed above:\n";
            heading = true;
        }
        out << "  " << serial::PortMap::portLabel(links[i].port) << " -> " << links[i].target
            << (links[i].targetExists ? "" : " (missing)") << " (" << links[i].link << ")\n";
    }
    return out.str();
}

}  // namespace capture
