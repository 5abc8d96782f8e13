#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/meter_sim/frame_source.h"

namespace meter_sim {

// Frames read from a file, played in order and looped: one frame a line, two hex digits a
// byte, blanks allowed between bytes, "#" starts a comment. Frames go out exactly as written.
class FrameFile : public FrameSource {
public:
    // nullopt with `error` set ("FILE: line N: ...") when the file cannot be used.
    static std::optional<FrameFile> load(const std::string& path, std::string& error);
    static std::optional<FrameFile> parse(const std::string& text, const std::string& name,
                                          std::string& error);

    std::size_t size() const { return m_frames.size(); }
    std::vector<std::uint8_t> next() override;

private:
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::size_t m_next = 0;
};

}  // namespace meter_sim
