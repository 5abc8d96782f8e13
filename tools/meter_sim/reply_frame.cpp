/*
 * Builds the meter simulator's reply frames. build fills a full 22-byte frame from one reading,
 * with start bytes, fields, display, sum and end bytes. toShortForm cuts such a frame down to the
 * 14-byte form, and sum gives the low byte of bytes 2 to 18.
 */
#include "reply_frame.h"

#include <algorithm>

namespace meter_sim {
namespace {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::size_t kDisplayIndex = 8;

}  // namespace

std::vector<std::uint8_t> ReplyFrame::build(const MeterReading& reading) {
    // The zero fill leaves bytes 6 and 7 zero as the layout needs.
    std::vector<std::uint8_t> frame(kLongLength, 0x00);
    frame[0] = kDle;
    frame[1] = kStx;
    frame[2] = reading.status;
    frame[kSelectorIndex] = kLongSelector;
    frame[4] = reading.function;
    frame[5] = reading.group;
    // The 11 display characters fill indices 8 to 18 exactly.
    std::transform(reading.display.begin(), reading.display.end(), frame.begin() + kDisplayIndex,
                   [](char c) { return static_cast<std::uint8_t>(c); });
    // The sum is taken after every field from 2 to 18 is set. It excludes index 19 itself.
    frame[kSumIndex] = sum(frame);
    frame[20] = kDle;
    frame[21] = kEtx;
    return frame;
}

std::vector<std::uint8_t> ReplyFrame::toShortForm(std::vector<std::uint8_t> frame) {
    // Frames shorter than 14 bytes are returned unchanged, selector included.
    if (frame.size() < kShortLength) return frame;
    // The short form keeps bytes 0 to 13, so it has no sum byte and no DLE ETX.
    frame[kSelectorIndex] = kShortSelector;
    frame.resize(kShortLength);
    return frame;
}

std::uint8_t ReplyFrame::sum(const std::vector<std::uint8_t>& frame) {
    unsigned total = 0;
    // Adds up to index 18, or to the end of a shorter frame. The cast keeps only the low byte: a
    // total of 0x1F3 gives 0xF3.
    for (std::size_t i = 2; i <= 18 && i < frame.size(); ++i) total += frame[i];
    return static_cast<std::uint8_t>(total);
}

}  // namespace meter_sim
