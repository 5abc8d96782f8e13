#pragma once

#include <QMetaType>
#include <QString>
#include <optional>
#include <string>

#include "platform/serial/serial_error.h"

namespace capture {

// Why capture stopped, or why a start or a stop did not happen, as a value: front ends switch
// on the kind and word it their own way.
struct Failure {
    enum class Kind {
        OpenFailed,     // the port could not be opened
        CloseFailed,    // the port could not be closed; capture goes on
        DeviceLost,     // the device went away while capturing
        WriteFailed,    // a request could not be sent
        DecoderFailed,  // the decoder could not be created, or its call failed
    };

    Kind kind = Kind::OpenFailed;
    std::optional<serial::SerialError::Cause> cause;  // the serial layer's; none for the decoder
    serial::PortIdentity port;                        // the port and device it is about
    bool aboutPort = false;                           // else `detail` is the whole story
    QString detail;                                   // the system's or the decoder's own words
    std::string decoderClass;                         // DecoderFailed: the class

    static Failure fromSerial(Kind kind, const serial::SerialError& error);
    static Failure fromDecoder(const std::string& className, const QString& detail);

    // A line for a log or a journal: "/dev/ttyUSB0: device lost", "decoder Library.Class:
    // not registered". Messages for people are the front ends' to word.
    std::string summary() const;
};

}  // namespace capture

Q_DECLARE_METATYPE(capture::Failure)
