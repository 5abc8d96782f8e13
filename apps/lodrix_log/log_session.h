#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "apps/lodrix_log/log_options.h"
#include "apps/lodrix_log/signal_pipe.h"
#include "capture/capture_cycle.h"
#include "capture/reconnector.h"
#include "decoders/reading/typed_reading.h"
#include "fleet/fleet_output.h"
#include "formats/journal_format.h"
#include "platform/files/append_file.h"
#include "platform/serial/port_map.h"
#include "platform/serial/system_serial_port.h"

namespace lodrix_log {

// One logging run: the capture cycle on the chosen port, each reading to the CSV file and
// standard output, every byte to the journal, reopening a lost port, and the link health at
// the end.
class LogSession : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Logging, Reconnecting, Finished };

    // Exit codes, as the manual page lists them.
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitOutputFile = 3;
    static constexpr int kExitPort = 4;
    static constexpr int kExitDecoder = 5;

    static constexpr std::chrono::milliseconds kSyncInterval{5000};
    static constexpr std::chrono::milliseconds kHealthInterval{60000};

    LogSession(const LogOptions& options, capture::DecoderFactory& factory,
               QObject* parent = nullptr);
    ~LogSession() override;

    // Opens the files and the port and starts capture; an exit code when that fails.
    std::optional<int> start();
    State state() const { return m_state; }

signals:
    // The run is over (count, duration, signal or failure); files are closed.
    void finished(int exitCode);

private:
    void onFrame(const QByteArray& frame, const QString& result);
    void onFailure(const capture::CaptureFailure& failure);
    void onLinkLost(const capture::CaptureFailure& failure);
    void onLinkBack(std::chrono::milliseconds gap);
    void onSilence(bool silent);
    void finish(int exitCode, const std::string& message = {});
    void publishHealth();
    void outputFailed();
    std::string meterId() const;

    void journal(formats::JournalFormat::Direction direction, const QByteArray& bytes);
    void journalNote(const std::string& time, const std::string& text);
    void note(const std::string& text);  // a "#" line on standard output (stderr when quiet)
    std::string describe(const capture::CaptureFailure& failure) const;

    LogOptions m_options;
    capture::DecoderFactory& m_factory;
    std::optional<decoders::MeterFamily> m_family;  // none for a decoder of another family
    serial::PortMap m_portMap;
    serial::SystemSerialPort m_port;
    capture::CaptureCycle m_cycle;
    capture::Reconnector m_reconnector;
    SignalPipe m_signals;
    files::AppendFile m_csv;
    files::AppendFile m_journal;
    std::unique_ptr<fleet::FleetOutput> m_fleet;  // none without --mqtt
    QTimer m_syncTimer;
    QTimer m_healthTimer;
    QTimer m_durationTimer;
    QElapsedTimer m_clock;  // since the start of the run
    State m_state = State::Idle;
    std::optional<capture::CaptureFailure> m_startFailure;
    std::string m_lostAt;
    long m_readings = 0;
};

}  // namespace lodrix_log
