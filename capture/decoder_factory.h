#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace capture {

// A decoder object as the capture cycle sees it: one method, reached late-bound by name.
class Decoder {
public:
    virtual ~Decoder() = default;
    // The reading line or "0"; throws std::exception with a message when the call fails.
    virtual std::string decode(std::span<const std::uint8_t> frame) = 0;
};

// Makes decoder objects by class name; throws std::exception with a message when it cannot.
class DecoderFactory {
public:
    virtual ~DecoderFactory() = default;
    virtual std::unique_ptr<Decoder> create(const std::string& className) = 0;
};

}  // namespace capture
