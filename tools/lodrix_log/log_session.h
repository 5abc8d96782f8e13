#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "append_file.h"
#include "capture_cycle.h"
#include "journal_format.h"
#include "log_options.h"
#include "port_map.h"
#include "signal_pipe.h"
#include "system_serial_port.h"

namespace lodrix_log {

// One logging run: the capture cycle on the chosen port, each reading to standard output and
// the CSV file, every byte to the journal, reopening a lost port, and the link health at the end.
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

    static constexpr std::chrono::milliseconds kReconnectInterval{2000};
    static constexpr std::chrono::milliseconds kSyncInterval{5000};

    LogSession(const LogOptions& options, lodrix::DecoderFactory& factory,
               QObject* parent = nullptr);
    ~LogSession() override;

    // Opens the files and the port and starts capture; an exit code when that fails.
    std::optional<int> start();
    State state() const { return m_state; }

signals:
    // The run is over (count, duration, signal or failure); files are closed.
    void finished(int exitCode);

private:
    void onLine(const QString& line);
    void onFailure(const lodrix::CaptureFailure& failure);
    void reconnectTick();
    void finish(int exitCode, const std::string& message = {});

    void journal(tools::JournalFormat::Direction direction, const QByteArray& bytes);
    void journalNote(const std::string& time, const std::string& text);
    void note(const std::string& text);  // a "#" line on standard output (stderr when quiet)
    std::string describe(const lodrix::CaptureFailure& failure) const;
    bool portMayBeBack() const;

    LogOptions m_options;
    lodrix::DecoderFactory& m_factory;
    serial::PortMap m_portMap;
    serial::SystemSerialPort m_port;
    lodrix::CaptureCycle m_cycle;
    SignalPipe m_signals;
    AppendFile m_csv;
    AppendFile m_journal;
    QTimer m_reconnectTimer;
    QTimer m_syncTimer;
    QTimer m_durationTimer;
    QElapsedTimer m_clock;      // since the start of the run
    QElapsedTimer m_lostClock;  // since the link was lost
    State m_state = State::Idle;
    std::optional<lodrix::CaptureFailure> m_startFailure;
    std::string m_lostAt;
    bool m_wasLinked = false;  // the last open went through a comN link
    long m_readings = 0;
    long m_linkLosses = 0;
    std::chrono::milliseconds m_withoutLink{0};
};

}  // namespace lodrix_log
