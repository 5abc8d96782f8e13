#pragma once

#include <QAction>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>

#include "apps/studio/connection.h"
#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/reading_stats.h"
#include "apps/studio/events_view.h"
#include "apps/studio/message_bar.h"
#include "apps/studio/plot_export_dialog.h"
#include "apps/studio/readout_view.h"
#include "apps/studio/stats_view.h"
#include "capture/session.h"
#include "decoders/reading/typed_reading.h"

namespace studio {

class PlotView;

// Lodrix Studio's main window: the latest reading in digits that grow with the window and say
// when they are not live, the live plot, statistics per function, recording, messages a person
// can read whole and the list of events. It presents a capture session, the same engine as
// Lodrix's and lodrix-log's.
class StudioWindow : public QMainWindow {
    Q_OBJECT

public:
    // Asks for the CSV file to record to, proposing `proposed`; an empty answer cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    // Asks for a connection; nullopt cancels.
    using ConnectionChooser = std::function<std::optional<capture::Connection>(
        QWidget* parent, const capture::Connection& current)>;
    // Asks where and how large to save a picture of the plot; nullopt cancels.
    using PlotExportChooser = std::function<std::optional<PlotExport>(
        QWidget* parent, const QString& proposed, QSize onScreen)>;
    // Whether a connection is kept in the settings for the next start.
    enum class Remember { Yes, No };

    StudioWindow(capture::DecoderFactory& decoders, QSettings& settings,
                 QWidget* parent = nullptr);
    ~StudioWindow() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setConnectionChooser(ConnectionChooser chooser) { m_chooseConnection = std::move(chooser); }
    void setPlotExportChooser(PlotExportChooser chooser) { m_choosePlotExport = std::move(chooser); }

    // Uses `connection` from now on (stops capture first); remembered in the settings unless
    // it is for this run only (given on the command line).
    void setConnection(const capture::Connection& connection, Remember remember = Remember::Yes);
    const capture::Connection& connection() const { return m_session->connection(); }

    void start();
    void stop();
    bool capturing() const;  // capturing, or waiting to reconnect
    // Starts recording to `csvPath` (".csv" added when it has no suffix); false with the
    // reason shown when it cannot.
    bool startRecording(const QString& csvPath);
    void stopRecording();
    // The file name Record… proposes now.
    QString proposedRecordingPath() const;
    // The meter, date and time as a file name with `suffix`, in the folder last recorded to.
    QString proposedPath(std::string_view suffix) const;
    // Saves a picture of the plot; false with the reason shown when it cannot.
    bool exportPlot(const PlotExport& target);

    // The large-digits view: the readout alone, full screen.
    void setFullScreenReadout(bool on);

    const PlotStore& store() const { return m_store; }
    const StatsBook& stats() const { return m_stats; }
    PlotView* plot() const { return m_plot; }
    ReadoutView* readout() const { return m_readout; }
    EventsView* events() const { return m_events; }
    capture::Session& session() { return *m_session; }

signals:
    void readingShown(const decoders::TypedReading& reading);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void buildLayout();
    void restoreLayout();
    void saveLayout();
    void makeSession(const capture::Connection& connection);
    void onReading(const capture::Reading& reading);
    void onFailure(const capture::Failure& failure);
    void onLinkLost(const capture::Failure& failure);
    void onLinkBack(std::chrono::milliseconds gap);
    void onSilent();
    void onAnsweringAgain();
    void onRecordingFailed(const capture::RecordingProblem& problem);
    void updateStats();
    void updateState();
    void updateReadoutMark();
    void updateHealth();
    void updateRecordStatus();
    void updateTitle();
    void toggleRecording();
    void chooseConnection();
    void choosePlotExport();
    void copyReading();
    void clearPlot();
    void setRelative(bool on);
    // The plot's time axis as elapsed since the capture started (or the first reading held),
    // when View › Elapsed time is on.
    void updateTimeAxis();
    void resetStats();
    // A problem that needs the user: shown whole until mended or closed, and in the events.
    void showProblem(const QString& text);
    // Passing news: neutral, fades, and in the events.
    void showNews(const QString& text);
    void addEvent(const QString& text);
    QString functionTitle(const decoders::TypedReading& reading) const;

    capture::DecoderFactory& m_decoders;
    QSettings& m_settings;
    std::unique_ptr<capture::Session> m_session;
    PlotStore m_store;
    StatsBook m_stats;
    FileChooser m_chooseFile;
    ConnectionChooser m_chooseConnection;
    PlotExportChooser m_choosePlotExport;
    decoders::TypedReading m_lastReading;
    std::optional<std::int64_t> m_captureStart;  // ms since the epoch
    // REL: the reading the following ones of its function are shown, plotted and counted
    // relative to.
    struct Reference {
        std::string label;
        std::string unit;
        double value = 0.0;
        QString text;  // as the meter showed it: "12.345 mV"
    };
    std::optional<Reference> m_reference;

    QAction* m_startAction = nullptr;
    QAction* m_recordAction = nullptr;
    QAction* m_journalAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_pauseAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_resetStatsAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_connectionAction = nullptr;
    QAction* m_statsAction = nullptr;
    QAction* m_eventsAction = nullptr;
    QAction* m_fullScreenAction = nullptr;
    QAction* m_elapsedAction = nullptr;
    QAction* m_holdAction = nullptr;
    QAction* m_relativeAction = nullptr;
    QToolBar* m_toolBar = nullptr;

    ReadoutView* m_readout = nullptr;
    MessageBar* m_problem = nullptr;
    MessageBar* m_silence = nullptr;
    MessageBar* m_news = nullptr;
    QSplitter* m_split = nullptr;
    PlotView* m_plot = nullptr;
    StatsView* m_statsTable = nullptr;
    EventsView* m_events = nullptr;
    QDockWidget* m_eventsDock = nullptr;
    QLabel* m_portStatus = nullptr;
    QLabel* m_stateStatus = nullptr;
    QLabel* m_healthStatus = nullptr;
    QLabel* m_recordStatus = nullptr;
    QTimer m_recordClock;
    QTimer m_stateClock;  // counts a silent meter's seconds; keeps the plot's time running
    bool m_healthDirty = false;  // the counters changed since shown
    bool m_statsDirty = false;   // the statistics changed since shown
    // What full screen hid, to show again.
    struct ShownPanels {
        bool plot = true, stats = true, events = false, tools = true;
    } m_beforeFullScreen;
};

}  // namespace studio
