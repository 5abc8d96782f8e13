#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

#include "platform/serial/serial_error.h"

namespace capture {

// Why capture stopped, or why a start or a stop did not happen: a value that front ends switch
// on, with the message the window shows.
struct CaptureFailure {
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
    QString detail;                                   // the system's or the decoder's own words

    static CaptureFailure fromSerial(Kind kind, const serial::SerialError& error);
    static CaptureFailure fromDecoder(const std::string& className, const QString& detail);

    // For a person; DeviceOnly names the device without the port number.
    QString message(
        serial::SerialError::Naming naming = serial::SerialError::Naming::PortAndDevice) const;

private:
    QString m_text;  // the whole text of an error that is not about a port
};

}  // namespace capture

Q_DECLARE_METATYPE(capture::CaptureFailure)
