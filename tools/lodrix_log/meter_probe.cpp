/*
 * Probes one serial device to see whether a meter answers. It checks that the device exists, opens
 * it with the meter link's port settings and sends one meter request. It then polls the port until
 * the reply is complete, the wait runs out or the port closes. The bytes that arrived are sorted
 * into no answer, a short or long meter reply, or something else, and describe turns a result into
 * one line of text. classify and complete work on bytes alone, so they can be checked without a
 * port.
 */
#include "meter_probe.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "device_message.h"
#include "hex_line.h"
#include "meter_link.h"
#include "serial_comm_port.h"

namespace lodrix_log {
namespace {

constexpr char kDle = 0x10;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr qsizetype kShortLength = 14;
constexpr qsizetype kLongLength = 22;
constexpr qsizetype kShownBytes = 32;  // of a reply that is no meter's

// A reply starts like a frame when it begins with DLE STX and has more than 3 bytes. The length
// check guarantees that index 3, the length selector, exists for isShortSelector.
bool startsLikeAFrame(const QByteArray& reply) {
    return reply.size() > 3 && reply[0] == kDle && reply[1] == kStx;
}

// Reads index 3 without a bounds check, so callers must first pass startsLikeAFrame.
bool isShortSelector(const QByteArray& reply) {
    return static_cast<std::uint8_t>(reply[3]) == capture::MeterLink::kShortFormSelector;
}

}  // namespace

// The length must match exactly: a short frame with bytes after it is Other. A long frame also
// needs DLE ETX at 20-21 and a selector that is not the short one. The sum byte is not checked.
MeterProbe::Answer MeterProbe::classify(const QByteArray& reply) {
    if (reply.isEmpty()) return Answer::None;
    if (!startsLikeAFrame(reply)) return Answer::Other;
    if (reply.size() == kShortLength && isShortSelector(reply)) return Answer::Short;
    if (reply.size() == kLongLength && !isShortSelector(reply) && reply[20] == kDle &&
        reply[21] == kEtx) {
        return Answer::Long;
    }
    return Answer::Other;
}

// Tells the probe loop when to stop reading: once the reply holds at least as many bytes as its
// selector promises, 14 or 22. A reply that does not start like a frame never counts as complete,
// so the loop waits for the whole deadline. A wrong-ended 22-byte frame is complete but still
// classified Other.
bool MeterProbe::complete(const QByteArray& reply) {
    if (!startsLikeAFrame(reply)) return false;
    return reply.size() >= (isShortSelector(reply) ? kShortLength : kLongLength);
}

std::string MeterProbe::describe(const std::string& device, const Result& result) {
    switch (result.answer) {
        case Answer::CannotOpen:
            return device + ": cannot open: " + result.error;
        case Answer::None:
            return device + ": no answer";
        case Answer::Short:
            return device + ": answers like a meter (14-byte reply)";
        case Answer::Long:
            return device + ": answers like a meter (22-byte reply)";
        case Answer::Other:
            break;
    }
    // At most 32 bytes are shown in hex, with " ..." after them when the reply is longer. The byte
    // count in the text is always the full reply size.
    const QByteArray shown = result.reply.left(kShownBytes);
    const std::vector<std::uint8_t> bytes(shown.begin(), shown.end());
    return device + ": " + std::to_string(result.reply.size()) +
           " bytes, not a meter reply: " + tools::formatHex(bytes) +
           (result.reply.size() > kShownBytes ? " ..." : "");
}

MeterProbe::Result MeterProbe::probe(const std::string& device, std::chrono::milliseconds wait) {
    Result result;
    std::error_code ec;
    // Checking existence first gives "no such device" instead of whatever the serial layer would
    // report. The error_code overload keeps this check from throwing.
    if (!std::filesystem::exists(device, ec)) {
        result.answer = Answer::CannotOpen;
        result.error = "no such device";
        return result;
    }
    serial::SerialCommPort port(serial::PortMap::forDevice(device));
    try {
        capture::MeterLink::ConfigurePort(port);
        port.setInputLen(0);    // take everything waiting
        port.setRThreshold(0);  // polled, no receive event
        port.setPortOpen(true);
    } catch (const std::exception& e) {
        result.answer = Answer::CannotOpen;
        // "DEVICE: cause" from the serial layer; the device is named once already.
        std::string message = DeviceMessage::withoutPortLabel(e.what());
        // rfind at position 0 is a starts-with test; it drops a leading "DEVICE: " so the final
        // text names the device only once.
        if (message.rfind(device + ": ", 0) == 0) message.erase(0, device.size() + 2);
        result.error = message;
        return result;
    }
    try {
        const std::vector<std::uint8_t> request = capture::MeterLink::BuildRequest();
        port.Output(QByteArray(reinterpret_cast<const char*>(request.data()),
                               static_cast<qsizetype>(request.size())));
        // Polls the port in a loop with no sleep, appending whatever Input returns, until the port
        // closes, the deadline passes or complete() holds.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (port.PortOpen() && std::chrono::steady_clock::now() < deadline &&
               !complete(result.reply)) {
            if (port.InBufferCount() > 0) result.reply += port.Input();
        }
    } catch (const std::exception&) {
        // A device that fails the request simply gave no answer.
    }
    // The port is closed here whether the reply arrived or not. Bytes gathered before an exception
    // stay in result.reply and are classified too.
    if (port.PortOpen()) port.setPortOpen(false);
    result.answer = classify(result.reply);
    return result;
}

}  // namespace lodrix_log
