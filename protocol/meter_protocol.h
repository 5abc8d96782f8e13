#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The byte-level protocol between the PC and the meter, defined once: the request frame, the
// reply frame's layout and lengths, and how a reply becomes the measurement frame that the
// decoders read. Plain C++: the link, the simulator, the probe, tests and benchmarks share it.
namespace protocol {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;

// Request: 10 02 <request byte> 00 00 <sum> 10 03, the sum taken over the seven other bytes.
inline constexpr std::size_t kRequestLength = 8;
inline constexpr std::size_t kRequestSumIndex = 5;
std::array<std::uint8_t, kRequestLength> requestFrame(std::uint8_t requestByte = 0x00);

// Reply frame:
//   0-1 DLE STX, 2 status (0 = reading), 3 length selector (0x07 short, else long),
//   4 function, 5 function group, 6-7 zero, 8-18 display field, 19 low byte of the sum of
//   bytes 2 to 18, 20-21 DLE ETX. The short form ends after index 13.
inline constexpr std::size_t kStatusIndex = 2;
inline constexpr std::size_t kSelectorIndex = 3;
inline constexpr std::size_t kFunctionIndex = 4;
inline constexpr std::size_t kGroupIndex = 5;
inline constexpr std::size_t kDisplayIndex = 8;
inline constexpr std::size_t kDisplayLength = 11;
inline constexpr std::size_t kSumIndex = 19;
inline constexpr std::size_t kEndIndex = 20;  // DLE ETX
inline constexpr std::size_t kShortLength = 14;
inline constexpr std::size_t kLongLength = 22;
inline constexpr std::uint8_t kShortSelector = 0x07;
inline constexpr std::uint8_t kLongSelector = 0x0F;

// Reading a reply: the first 14 bytes, then, unless the selector says short, the 8 bytes of the
// tail, of which the first 5 reach the measurement frame (indices 14 to 18; 19 to 21 are zero).
inline constexpr std::size_t kFirstReadLength = kShortLength;
inline constexpr std::size_t kTailLength = kLongLength - kShortLength;
inline constexpr std::size_t kTailBytesUsed = 5;

// What one reply reports.
struct Reading {
    std::uint8_t status = 0;  // 0: the display holds a reading; else over range
    std::uint8_t function = 0;
    std::uint8_t group = 0;
    std::array<char, kDisplayLength> display{};  // sign, digit, point, 5 digits, E, sign, digit
};

// The meter's 22-byte reply for `reading`.
Bytes buildReply(const Reading& reading);
// The 14-byte short form of a reply: selector 0x07, cut after index 13. Shorter input stays.
Bytes toShortForm(Bytes reply);
// Low byte of the sum of bytes 2 to 18 (as far as present).
std::uint8_t replySum(std::span<const std::uint8_t> reply);

// True when the first block of a reply selects the short form; needs at least 4 bytes.
bool isShortForm(std::span<const std::uint8_t> firstBlock);
// How long the reply that starts with `bytes` is: 14 or 22; 0 while fewer than 4 bytes are known.
std::size_t replyLength(std::span<const std::uint8_t> bytes);
// True once `bytes` starts with DLE STX and holds at least the whole reply it announces.
bool isCompleteReply(std::span<const std::uint8_t> bytes);
// True when `bytes` start with DLE STX, as every reply does.
bool startsLikeAReply(std::span<const std::uint8_t> bytes);
// True when bytes read as a reply (the first 14, and for the long form the 8 of the tail) are
// plainly no reply: bytes 0-1 are not DLE STX, or for the long form bytes 20-21 not DLE ETX.
// Nothing else is checked: the sum's rule on the real meter is not known.
bool isPlainlyNotAReply(std::span<const std::uint8_t> firstBlock,
                        std::span<const std::uint8_t> tail);

// The measurement frame handed to a decoder: the 14 bytes of the first block for the short
// form; for the long form those, then the first 5 bytes of the tail, then three zeros.
Bytes measurementFrame(std::span<const std::uint8_t> firstBlock,
                       std::span<const std::uint8_t> tail = {});

}  // namespace protocol
