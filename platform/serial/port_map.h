#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

// Where port number n (1 to 16) leads on this machine. Plain C++, so that meter-sim shares it.
struct PortDevice {
    std::filesystem::path device;  // the device to open
    std::filesystem::path link;    // the comN link that chose it; empty for the /dev/ttyS fallback
};

// Maps a port number to a device: the symbolic link <ports directory>/comN when it exists
// (dangling or not: a dangling link names the device that is missing), else /dev/ttyS<n-1>.
// The ports directory is $XDG_CONFIG_HOME/lodrix/ports, by default ~/.config/lodrix/ports.
class PortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 16;

    PortMap();  // ports directory from the environment, read now
    explicit PortMap(std::filesystem::path portsDirectory);
    // Every port number leads to `device` (links followed at each resolve), for a program that
    // is told a device path instead of a port number.
    static PortMap forDevice(std::filesystem::path device);

    static std::filesystem::path defaultPortsDirectory();
    static bool isValidPort(int port) { return port >= kFirstPort && port <= kLastPort; }
    // "com3", "Com3" or "COM3" (decimal, 1 to 16) gives 3.
    static std::optional<int> parsePortName(std::string_view name);
    static std::string portLabel(int port) { return "Com" + std::to_string(port); }

    const std::filesystem::path& portsDirectory() const { return m_portsDirectory; }
    // Made by forDevice(): the program was given a device path, not a port number.
    bool fixesDevice() const { return !m_fixedDevice.empty(); }
    std::filesystem::path linkPath(int port) const;
    // Resolved at each call, so a link made or changed after start-up counts.
    PortDevice resolve(int port) const;

private:
    std::filesystem::path m_portsDirectory;
    std::filesystem::path m_fixedDevice;  // empty: ports map through the ports directory
};

}  // namespace serial
