#pragma once

#include <QAction>
#include <QDateTime>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "apps/studio/channel_dialog.h"
#include "apps/studio/connection.h"
#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/reading_stats.h"
#include "apps/studio/events_view.h"
#include "apps/studio/limits_dialog.h"
#include "apps/studio/message_bar.h"
#include "apps/studio/meter.h"
#include "apps/studio/plot_export_dialog.h"
#include "apps/studio/readout_view.h"
#include "apps/studio/stats_view.h"
#include "capture/session.h"
#include "decoders/reading/typed_reading.h"

namespace studio {

class MeterPanel;
class PlotView;

// Lodrix Studio's main window: for each meter the latest reading in digits that grow with the
// window and say when they are not live, statistics per function and recording; one live plot
// of every meter on a shared time axis; messages a person can read whole and the list of
// events. Each meter is a capture session, the same engine as Lodrix's and lodrix-log's, and
// none holds up another. The commands of the menus and the tool bar act on the current meter
// (the only one, or the one last clicked), Start and Stop on all; each meter's own menu acts on
// it alone.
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
    // Asks for the limits of `function` (in `unit`) of `meter`; nullopt cancels.
    using LimitsChooser = std::function<std::optional<LimitsChoice>(
        QWidget* parent, const QString& meter, const QString& function, const QString& unit,
        const LimitsChoice& current)>;
    // Asks for the CSV file to save the plotted data to, and whether only the span in view;
    // nullopt cancels.
    struct DataExport {
        QString path;
        bool visibleOnly = true;
    };
    using DataExportChooser =
        std::function<std::optional<DataExport>(QWidget* parent, const QString& proposed)>;
    // Asks for a computed channel of the meters named; nullopt cancels.
    using ChannelChooser = std::function<std::optional<ChannelSetup>(
        QWidget* parent, const QStringList& meters, const QStringList& units)>;
    // Asks for a meter's new name, showing `current`; nullopt cancels, empty: the default.
    using NameChooser =
        std::function<std::optional<QString>(QWidget* parent, const QString& current)>;
    // Whether a connection is kept in the settings for the next start.
    enum class Remember { Yes, No };

    StudioWindow(capture::DecoderFactory& decoders, QSettings& settings,
                 QWidget* parent = nullptr);
    ~StudioWindow() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setConnectionChooser(ConnectionChooser chooser) { m_chooseConnection = std::move(chooser); }
    void setPlotExportChooser(PlotExportChooser chooser) { m_choosePlotExport = std::move(chooser); }
    void setNameChooser(NameChooser chooser) { m_chooseName = std::move(chooser); }
    void setChannelChooser(ChannelChooser chooser) { m_chooseChannel = std::move(chooser); }
    void setLimitsChooser(LimitsChooser chooser) { m_chooseLimits = std::move(chooser); }
    void setDataExportChooser(DataExportChooser chooser) { m_chooseDataExport = std::move(chooser); }

    // The current meter uses `connection` from now on (stopped first); remembered in the
    // settings unless it is for this run only (given on the command line).
    void setConnection(const capture::Connection& connection, Remember remember = Remember::Yes);
    const capture::Connection& connection() const { return current().session->connection(); }
    // The meters of this run, in place of those there are (given on the command line: then
    // nothing about the set of meters is saved in this run).
    void setMeters(const std::vector<capture::Connection>& connections, Remember remember);
    // Adds a meter on `connection`, stopped, as the current one; nullptr with the reason shown
    // when another meter of the window uses that port already.
    Meter* addMeter(const capture::Connection& connection);
    void removeMeter(std::size_t index);
    // Adds a computed channel of the meters at `setup.a` (and `setup.b`); nullptr with the
    // reason shown when they are not meters of the window.
    Channel* addChannel(const ChannelSetup& setup);
    void removeChannel(std::size_t index);
    std::size_t channelCount() const { return m_channels.size(); }
    Channel& channel(std::size_t index) { return *m_channels.at(index); }
    // Records the channel's values to `csvPath` (".csv" added when it has no suffix); false
    // with the reason shown when it cannot.
    bool startChannelRecording(std::size_t index, const QString& csvPath);
    void stopChannelRecording(std::size_t index);
    void renameMeter(std::size_t index, const QString& name);
    void setMeterPlotted(std::size_t index, bool plotted);
    std::size_t meterCount() const { return m_meters.size(); }
    Meter& meter(std::size_t index) { return *m_meters.at(index); }
    std::size_t currentIndex() const { return m_current; }
    void setCurrentMeter(std::size_t index);
    // "VX-90 on Com1", or the name given.
    QString meterName(const Meter& meter) const;

    // Every meter.
    void start();
    void stop();
    bool capturing() const;  // any meter capturing, or waiting to reconnect
    void startMeter(Meter& meter);
    void stopMeter(Meter& meter);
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
    // Saves the plotted readings of every meter as CSV: the recorder's columns and the meter;
    // elapsed time as on the plot's elapsed axis. False with the reason shown when it cannot.
    bool exportData(const DataExport& target);
    // Sets the limits of the current meter's current function; false with the reason shown
    // when there is no function yet or the limits are not valid.
    bool setLimits(const LimitsChoice& choice);

    // The large-digits view: the readout alone, full screen.
    void setFullScreenReadout(bool on);

    // The current meter's.
    const PlotStore& store() const { return current().store; }
    const StatsBook& stats() const { return current().stats; }
    ReadoutView* readout() const;
    capture::Session& session() { return *current().session; }
    PlotView* plot() const { return m_plot; }
    EventsView* events() const { return m_events; }

signals:
    // A reading shown, as the meter sent it, and the meter.
    void readingShown(const decoders::TypedReading& reading, const studio::Meter& meter);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildActions();
    void buildLayout();
    void restoreLayout();
    void saveLayout();
    Meter& current() const { return *m_meters[m_current]; }
    std::size_t indexOf(const Meter& meter) const;
    // The meter on the port or device of `connection`, if the window has one.
    Meter* findMeter(const capture::Connection& connection) const;
    Meter& makeMeter(const capture::Connection& connection);
    void makeSession(Meter& meter, const capture::Connection& connection);
    void fillMeterMenu(Meter& meter);
    void fillChannelMenu(Channel& channel);
    std::size_t nextColour() const;
    void loadChannels();
    void saveChannels();
    void chooseNewChannel();
    void feedChannels(const Meter& meter, const capture::Reading& reading);
    void showChannelValue(Channel& channel, const ChannelValue& value);
    void stopRecording(Channel& channel);
    void updateChannelMark(Channel& channel);
    void arrangeMeters();
    void loadMeters();
    void saveMeters();
    void onReading(Meter& meter, const capture::Reading& reading);
    void onFailure(Meter& meter, const capture::Failure& failure);
    void onLinkLost(Meter& meter, const capture::Failure& failure);
    void onLinkBack(Meter& meter, std::chrono::milliseconds gap);
    void onSilent(Meter& meter);
    void onAnsweringAgain(Meter& meter);
    void onRecordingFailed(Meter& meter, const capture::RecordingProblem& problem);
    // A panel among the readouts and a statistics tab for a meter or a channel, and their end.
    void addPanel(Shown& shown);
    void dropPanel(Shown& shown);
    // A reading counted: the table follows once a second while capturing, a new function at
    // once so that its row is marked.
    void count(Shown& shown, const std::string& function, const std::string& unit,
               std::optional<double> value, std::optional<int> resolution);
    void showStats(Shown& shown);
    // A panel's note: "REC" while recording, "not on the plot".
    QString panelNote(bool recording, bool plotted) const;
    // "Recording saved: 312 rows in r1.csv", for `about` (none: a channel).
    void reportRecordingSaved(const std::string& csvPath, long rows, const Meter* about);
    // Takes a meter away, its panel and session with it; the window sees to the rest.
    void dropMeter(std::size_t index);
    void updateState();
    void updateReadoutMark(Meter& meter);
    void updateHealth();
    void updateRecordStatus();
    void updateTitle();
    void updateTraces();
    void updateSilenceHint();
    // The current meter's state in the actions that act on it.
    void updateCurrentActions();
    void updatePanelNote(Meter& meter);
    void toggleRecording();
    void stopRecording(Meter& meter);
    void chooseConnection();
    void chooseConnectionFor(Meter& meter);
    void chooseNewMeter();
    void chooseName(Meter& meter);
    void choosePlotExport();
    void chooseDataExport();
    void chooseLimits();
    // A reading left its function's limits: the event, the bell, the command.
    void onLimitEntered(Meter& meter, const capture::Reading& reading, const LimitCheck& check);
    QString alarmWord(const LimitCheck& check, const decoders::TypedReading& reading) const;
    void copyReading();
    void clearPlot();
    void setRelative(bool on);
    void setHeld(bool on);
    // The plot's time axis as elapsed since the first capture started (or the first reading
    // held), when View › Elapsed time is on.
    void updateTimeAxis();
    // Where elapsed time counts from: the first capture's start, or the first reading held.
    std::optional<std::int64_t> captureOrigin() const;
    void resetStats();
    // A problem that needs the user: shown whole until mended or closed, and in the events;
    // with several meters, named after the meter it is about.
    void showProblem(const QString& text, const Meter* about = nullptr);
    // Passing news: neutral, fades, and in the events.
    void showNews(const QString& text, const Meter* about = nullptr);
    void addEvent(const QString& text, const Meter* about = nullptr);
    QString aboutMeter(const QString& text, const Meter* about) const;
    QString functionTitle(const decoders::TypedReading& reading) const;

    capture::DecoderFactory& m_decoders;
    QSettings& m_settings;
    std::vector<std::unique_ptr<Meter>> m_meters;
    std::size_t m_current = 0;
    bool m_rememberMeters = true;  // false for a run given on the command line
    const Meter* m_problemAbout = nullptr;  // the meter the shown problem is about
    FileChooser m_chooseFile;
    ConnectionChooser m_chooseConnection;
    PlotExportChooser m_choosePlotExport;
    NameChooser m_chooseName;
    ChannelChooser m_chooseChannel;
    std::vector<std::unique_ptr<Channel>> m_channels;
    LimitsChooser m_chooseLimits;
    DataExportChooser m_chooseDataExport;

    QAction* m_startAction = nullptr;
    QAction* m_recordAction = nullptr;
    QAction* m_journalAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_exportDataAction = nullptr;
    QAction* m_limitsAction = nullptr;
    QAction* m_pauseAction = nullptr;
    QAction* m_clearAction = nullptr;
    QAction* m_resetStatsAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_connectionAction = nullptr;
    QAction* m_addMeterAction = nullptr;
    QAction* m_addChannelAction = nullptr;
    QAction* m_statsAction = nullptr;
    QAction* m_eventsAction = nullptr;
    QAction* m_fullScreenAction = nullptr;
    QAction* m_elapsedAction = nullptr;
    QAction* m_holdAction = nullptr;
    QAction* m_relativeAction = nullptr;
    QToolBar* m_toolBar = nullptr;

    QWidget* m_readouts = nullptr;  // the meters' panels
    QTabWidget* m_statsTabs = nullptr;  // a statistics table a meter
    MessageBar* m_problem = nullptr;
    MessageBar* m_silence = nullptr;
    MessageBar* m_news = nullptr;
    QSplitter* m_split = nullptr;
    PlotView* m_plot = nullptr;
    EventsView* m_events = nullptr;
    QDockWidget* m_eventsDock = nullptr;
    QLabel* m_portStatus = nullptr;
    QLabel* m_stateStatus = nullptr;
    QLabel* m_healthStatus = nullptr;
    QLabel* m_recordStatus = nullptr;
    QTimer m_recordClock;
    QTimer m_stateClock;  // counts a silent meter's seconds; keeps the plot's time running
    bool m_healthDirty = false;  // the current meter's counters changed since shown
    // What full screen hid, to show again.
    struct ShownPanels {
        bool plot = true, stats = true, events = false, tools = true;
    } m_beforeFullScreen;
};

}  // namespace studio
