#pragma once

#include <QByteArray>
#include <chrono>
#include <string>

namespace capture {

// Asks one device for a reading and tells whether the answer looks like the meter's.
class MeterProbe {
public:
    enum class Answer {
        CannotOpen,  // the device could not be opened
        None,        // no byte came back
        Short,       // a 14-byte reply: DLE STX, selector 0x07
        Long,        // a 22-byte reply: DLE STX ... DLE ETX
        Other,       // bytes, but not a meter reply
    };

    // How long to wait for a reply; the meter answers within a few milliseconds.
    static constexpr std::chrono::milliseconds kReplyWait{800};

    struct Result {
        Answer answer = Answer::None;
        QByteArray reply;
        std::string error;  // why it could not be opened
    };

    static Answer classify(const QByteArray& reply);
    // True once `reply` is a whole meter reply, so that waiting can end early.
    static bool complete(const QByteArray& reply);
    // "/dev/ttyUSB0: answers like a meter (22-byte reply)" and the like.
    static std::string describe(const std::string& device, const Result& result);
    // Opens the device at 9600,N,8,1, sends the request once, collects what comes back within
    // the wait, and closes it again.
    static Result probe(const std::string& device, std::chrono::milliseconds wait = kReplyWait);
};

}  // namespace capture
