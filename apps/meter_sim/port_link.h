#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace meter_sim {

// The comN link that lets "ComN" of the capture program reach meter-sim; removed with the
// object, unless someone has pointed it elsewhere meanwhile.
class PortLink {
public:
    // Refuses to replace anything but a dangling link (left by a run that was killed), so a
    // link to a real adapter is never lost.
    static std::unique_ptr<PortLink> create(const std::filesystem::path& link,
                                            const std::filesystem::path& target,
                                            std::string& error);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    const std::filesystem::path& path() const { return m_link; }

private:
    PortLink(std::filesystem::path link, std::filesystem::path target)
        : m_link(std::move(link)), m_target(std::move(target)) {}

    std::filesystem::path m_link;
    std::filesystem::path m_target;
};

}  // namespace meter_sim
