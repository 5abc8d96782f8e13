#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "decoder_factory.h"
#include "interval_timer.h"
#include "meter_link.h"

namespace serial {
class CommPortInterface;
}

namespace lodrix {

enum class CaptureState { Stopped, Capturing };

// Counts of what crossed the link since the cycle was made.
struct LinkHealth {
    long requests = 0;        // request frames sent
    long replies = 0;         // whole frames handed to the decoder
    long timeOuts = 0;        // requests repeated because no reply came in time
    long droppedFrames = 0;   // replies dropped for a short first read or a missing tail
    long discardedBytes = 0;  // bytes still waiting when a request went out
    long readings = 0;        // reading lines
    long nothingToShow = 0;   // "0" results
};

// The polling cycle of the capture program, apart from any widget: opens and closes the port,
// paces requests with two timers, assembles each reply, has it decoded by a new decoder object
// and reports the reading line. The window (or another front end) wires its events to this.
class CaptureCycle : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kDefaultDecoder = "Tervin2.BmClass2";

    CaptureCycle(serial::CommPortInterface& port, DecoderFactory& factory,
                 QObject* parent = nullptr);
    ~CaptureCycle() override;

    // Load: the serial settings; the port stays closed.
    void load();
    // Start/stop toggle: opens a closed port, closes an open one; the state follows the port.
    void toggle();
    // Unload: closes the port if it is open.
    void unload();

    CaptureState state() const { return m_state; }
    const std::string& resultLine() const { return m_resultLine; }
    const std::vector<std::uint8_t>& replyBuffer() const { return m_link.ReplyBuffer(); }
    const LinkHealth& health() const { return m_health; }
    void setDecoderClass(const std::string& className) { m_decoderClass = className; }

    IntervalTimer DataRequestTimer;  // pacing: one request per arming
    IntervalTimer TimeOutTimer1;     // repeats the request while no reply comes

signals:
    void stateChanged(lodrix::CaptureState state);
    // A reading line (never "0"), as the decoder returned it, CR LF included.
    void lineReceived(const QString& line);
    // Something the user must be told in a warning box; the cycle has already acted on it.
    void warning(const QString& message);
    // Every request as sent and every frame as handed to the decoder, for journals.
    void requestSent(const QByteArray& bytes);
    void frameAssembled(const QByteArray& frame, const QString& result);

private:
    void requestTick();
    void timeOutTick();
    void frameHandling();
    void sendRequest();
    void enterCapturing();
    void enterStopped();
    void stopWithWarning(const QString& message);

    serial::CommPortInterface& m_port;
    DecoderFactory& m_factory;
    capture::MeterLink m_link;
    std::unique_ptr<Decoder> m_converter;  // Converter: the decoder of the latest frame
    std::string m_resultLine;              // ResultLine
    std::string m_decoderClass = kDefaultDecoder;
    CaptureState m_state = CaptureState::Stopped;
    LinkHealth m_health;
};

}  // namespace lodrix
