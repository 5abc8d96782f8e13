#pragma once

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "apps/studio/connection.h"
#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/reading_stats.h"
#include "capture/session.h"
#include "decoders/reading/typed_reading.h"

namespace studio {

class PlotView;

// Lodrix Studio's main window: the latest reading in big digits, the live plot, statistics
// per function, recording and the status of the link. It presents a capture session, the same
// engine as Lodrix's and lodrix-log's.
class StudioWindow : public QMainWindow {
    Q_OBJECT

public:
    // Asks for the CSV file to record to; an empty answer cancels.
    using FileChooser = std::function<QString(QWidget* parent)>;
    // Asks for a connection; nullopt cancels.
    using ConnectionChooser = std::function<std::optional<capture::Connection>(
        QWidget* parent, const capture::Connection& current)>;

    StudioWindow(capture::DecoderFactory& decoders, QSettings& settings,
                 QWidget* parent = nullptr);
    ~StudioWindow() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setConnectionChooser(ConnectionChooser chooser) { m_chooseConnection = std::move(chooser); }

    // Uses `connection` from now on (stops capture first); remembered in the settings.
    void setConnection(const capture::Connection& connection);
    const capture::Connection& connection() const { return m_session->connection(); }

    void start();
    void stop();
    bool capturing() const;  // capturing, or waiting to reconnect
    // Starts recording to `csvPath`; false with the reason shown when it cannot.
    bool startRecording(const QString& csvPath);
    void stopRecording();

    const PlotStore& store() const { return m_store; }
    const StatsBook& stats() const { return m_stats; }
    PlotView* plot() const { return m_plot; }
    capture::Session& session() { return *m_session; }

signals:
    void readingShown(const decoders::TypedReading& reading);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildLayout();
    void makeSession(const capture::Connection& connection);
    void onReading(const capture::Reading& reading);
    void onFailure(const capture::Failure& failure);
    void onLinkLost(const capture::Failure& failure);
    void onLinkBack(std::chrono::milliseconds gap);
    void onSilent();
    void onRecordingFailed(const capture::RecordingProblem& problem);
    void showReading(const decoders::TypedReading& reading, const QDateTime& at);
    void updateStats();
    void updateState();
    void updateHealth();
    void updateRecordStatus();
    void toggleRecording();
    void chooseConnection();
    void copyReading();
    void clearPlot();
    void resetStats();
    void showError(const QString& text);
    QString functionTitle(const decoders::TypedReading& reading) const;

    capture::DecoderFactory& m_decoders;
    QSettings& m_settings;
    std::unique_ptr<capture::Session> m_session;
    PlotStore m_store;
    StatsBook m_stats;
    FileChooser m_chooseFile;
    ConnectionChooser m_chooseConnection;
    decoders::TypedReading m_lastReading;

    QAction* m_startAction = nullptr;
    QAction* m_recordAction = nullptr;
    QAction* m_journalAction = nullptr;
    QAction* m_pauseAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_resetStatsAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_connectionAction = nullptr;

    QLabel* m_function = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_rawLine = nullptr;
    QLabel* m_lastTime = nullptr;
    QLabel* m_hint = nullptr;
    PlotView* m_plot = nullptr;
    QTableWidget* m_statsTable = nullptr;
    QLabel* m_portStatus = nullptr;
    QLabel* m_stateStatus = nullptr;
    QLabel* m_healthStatus = nullptr;
    QLabel* m_recordStatus = nullptr;
    QLabel* m_errorStatus = nullptr;
    QTimer m_recordClock;
};

}  // namespace studio
