#include "capture_cycle.h"

#include <chrono>
#include <exception>

#include "comm_port_interface.h"
#include "pacing_table.h"

namespace lodrix {
namespace {

using namespace std::chrono_literals;

constexpr auto kFirstRequest = 70ms;    // after the port opens
constexpr auto kFirstTimeOut = 4000ms;  // until the first frame arrives

constexpr std::string_view kNothingToShow = "0";

QString messageOf(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

}  // namespace

CaptureCycle::CaptureCycle(serial::CommPortInterface& port, DecoderFactory& factory,
                           QObject* parent)
    : QObject(parent), m_port(port), m_factory(factory), m_link(port) {
    connect(&DataRequestTimer, &IntervalTimer::Timer, this, &CaptureCycle::requestTick);
    connect(&TimeOutTimer1, &IntervalTimer::Timer, this, &CaptureCycle::timeOutTick);
    connect(&m_port, &serial::CommPortInterface::OnComm, this, &CaptureCycle::frameHandling);
}

CaptureCycle::~CaptureCycle() = default;

void CaptureCycle::load() {
    capture::MeterLink::ConfigurePort(m_port);
}

void CaptureCycle::toggle() {
    QString failure;
    try {
        m_port.setPortOpen(!m_port.PortOpen());
    } catch (const std::exception& e) {
        failure = messageOf(e);
    }
    if (!failure.isEmpty()) emit warning(failure);
    if (m_port.PortOpen()) {
        enterCapturing();
    } else {
        enterStopped();
    }
}

void CaptureCycle::unload() {
    if (!m_port.PortOpen()) return;
    try {
        m_port.setPortOpen(false);
    } catch (const std::exception&) {
        // The program is ending: nothing left to tell the user about.
    }
    enterStopped();
}

void CaptureCycle::enterCapturing() {
    m_state = CaptureState::Capturing;
    emit stateChanged(m_state);
    DataRequestTimer.setInterval(kFirstRequest);
    DataRequestTimer.setEnabled(true);
    TimeOutTimer1.setInterval(kFirstTimeOut);
    TimeOutTimer1.setEnabled(true);
}

void CaptureCycle::enterStopped() {
    m_state = CaptureState::Stopped;
    emit stateChanged(m_state);
    DataRequestTimer.setInterval(0ms);
    TimeOutTimer1.setEnabled(false);
}

void CaptureCycle::stopWithWarning(const QString& message) {
    // Stop first, so that no further event can raise the same warning again.
    if (m_port.PortOpen()) {
        try {
            m_port.setPortOpen(false);
        } catch (const std::exception&) {
        }
    }
    m_converter.reset();
    enterStopped();
    emit warning(message);
}

void CaptureCycle::sendRequest() {
    try {
        // Nothing can legitimately be waiting before a request: what is left of an earlier
        // exchange (a stray byte, a half reply) goes, so that this reply is read in step.
        if (const int waiting = m_port.InBufferCount(); waiting > 0) {
            m_port.setInBufferCount(0);
            m_health.discardedBytes += waiting;
        }
        m_link.SendRequest();
        ++m_health.requests;
        emit requestSent(bytesOf(capture::MeterLink::BuildRequest()));
    } catch (const std::exception& e) {
        stopWithWarning(messageOf(e));
    }
}

void CaptureCycle::requestTick() {
    if (!m_port.PortOpen()) return;
    sendRequest();
    DataRequestTimer.setEnabled(false);
}

void CaptureCycle::timeOutTick() {
    if (!m_port.PortOpen()) return;
    ++m_health.timeOuts;
    sendRequest();
}

void CaptureCycle::frameHandling() {
    const int event = m_port.CommEvent();
    if (event == serial::CommPortInterface::kCommEventDeviceLost) {
        stopWithWarning(m_port.lastError());
        return;
    }
    if (event != serial::CommPortInterface::kCommEventReceive) return;

    if (m_link.ReadReplyFrame() != capture::MeterLink::ReplyStatus::Complete) {
        // Nothing goes to the decoder; the time-out timer asks again as for a silent meter.
        ++m_health.droppedFrames;
        return;
    }
    ++m_health.replies;
    DataRequestTimer.setEnabled(true);
    TimeOutTimer1.setEnabled(false);
    TimeOutTimer1.setEnabled(true);

    try {
        // A new object for every frame: nothing a decoder keeps lives to the next frame.
        auto next = m_factory.create(m_decoderClass);
        m_converter = std::move(next);
        m_resultLine = m_converter->ConvertTypeA(m_link.ReplyBuffer());
    } catch (const std::exception& e) {
        stopWithWarning(QString("The decoder %1 failed: %2")
                            .arg(QString::fromStdString(m_decoderClass), messageOf(e)));
        return;
    }

    const Pacing pacing = PacingTable::choose(m_resultLine);
    DataRequestTimer.setInterval(pacing.request);
    TimeOutTimer1.setInterval(pacing.timeOut);

    const QString result =
        QString::fromLatin1(m_resultLine.data(), static_cast<qsizetype>(m_resultLine.size()));
    emit frameAssembled(bytesOf(m_link.ReplyBuffer()), result);
    if (m_resultLine == kNothingToShow) {
        ++m_health.nothingToShow;
        return;
    }
    ++m_health.readings;
    emit lineReceived(result);
}

}  // namespace lodrix
