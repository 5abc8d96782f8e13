#include "apps/studio/studio_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "apps/studio/connection_dialog.h"
#include "apps/studio/core/recording_name.h"
#include "apps/studio/core/value_format.h"
#include "apps/studio/plot_view.h"
#include "apps/wording/messages.h"
#include "capture/pacing_table.h"

namespace studio {
namespace {

// The link journal beside a CSV file: "run.csv" gives "run.journal".
std::string journalPathBeside(const std::string& csvPath) {
    std::filesystem::path path(csvPath);
    path.replace_extension(".journal");
    return path.string();
}

QString withoutLineEnd(QString text) {
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    return text;
}

// Room for a reply beyond its pacing before the reading counts as not live.
constexpr std::chrono::milliseconds kReplyRoom{500};

QString clockText(qint64 ms) {
    const qint64 s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

// The quantity names for people, translatable.
const char* quantityText(decoders::Quantity q) {
    switch (q) {
        case decoders::Quantity::Voltage: return QT_TRANSLATE_NOOP("studio::StudioWindow", "voltage");
        case decoders::Quantity::Current: return QT_TRANSLATE_NOOP("studio::StudioWindow", "current");
        case decoders::Quantity::Resistance: return QT_TRANSLATE_NOOP("studio::StudioWindow", "resistance");
        case decoders::Quantity::Capacitance: return QT_TRANSLATE_NOOP("studio::StudioWindow", "capacitance");
        case decoders::Quantity::Frequency: return QT_TRANSLATE_NOOP("studio::StudioWindow", "frequency");
        case decoders::Quantity::Temperature: return QT_TRANSLATE_NOOP("studio::StudioWindow", "temperature");
        case decoders::Quantity::DutyCycle: return QT_TRANSLATE_NOOP("studio::StudioWindow", "duty cycle");
        case decoders::Quantity::Percent: return QT_TRANSLATE_NOOP("studio::StudioWindow", "percent");
        case decoders::Quantity::Level: return QT_TRANSLATE_NOOP("studio::StudioWindow", "level");
        case decoders::Quantity::Diode: return QT_TRANSLATE_NOOP("studio::StudioWindow", "diode");
        case decoders::Quantity::Continuity: return QT_TRANSLATE_NOOP("studio::StudioWindow", "continuity");
    }
    return "";
}

}  // namespace

StudioWindow::StudioWindow(capture::DecoderFactory& decoders, QSettings& settings,
                           QWidget* parent)
    : QMainWindow(parent), m_decoders(decoders), m_settings(settings) {
    setObjectName("StudioWindow");
    m_chooseFile = [](QWidget* parent, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, tr("Record to"), proposed,
                                            tr("CSV files (*.csv);;All files (*)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_chooseConnection = [](QWidget* parent, const capture::Connection& current) {
        return ConnectionDialog::ask(parent, current);
    };
    m_choosePlotExport = [](QWidget* parent, const QString& proposed, QSize onScreen) {
        return PlotExportDialog::ask(parent, proposed, onScreen);
    };
    buildActions();
    buildLayout();
    makeSession(loadConnection(m_settings));

    m_recordClock.setInterval(1000);
    connect(&m_recordClock, &QTimer::timeout, this, &StudioWindow::updateRecordStatus);
    m_stateClock.setInterval(1000);
    connect(&m_stateClock, &QTimer::timeout, this, [this] {
        updateReadoutMark();
        if (m_healthDirty) updateHealth();
        if (m_statsDirty) updateStats();
    });
    resize(960, 720);
    restoreLayout();
}

StudioWindow::~StudioWindow() {
    stopRecording();
    m_session.reset();
}

void StudioWindow::buildActions() {
    m_toolBar = addToolBar(tr("Capture"));
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setMovable(false);
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    QMenu* captureMenu = menuBar()->addMenu(tr("&Capture"));
    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    auto add = [&](QMenu* menu, const QString& name, const QString& text,
                   QList<QKeySequence> keys, bool onToolBar) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        menu->addAction(action);
        if (onToolBar) m_toolBar->addAction(action);
        addAction(action);
        return action;
    };
    m_startAction = add(captureMenu, "actionStart", tr("Start"),
                        {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, true);
    connect(m_startAction, &QAction::triggered, this, [this] { capturing() ? stop() : start(); });
    m_connectionAction = add(captureMenu, "actionConnection", tr("Connection…"),
                             {QKeySequence(Qt::CTRL | Qt::Key_K)}, true);
    connect(m_connectionAction, &QAction::triggered, this, &StudioWindow::chooseConnection);
    m_toolBar->addSeparator();
    m_recordAction = add(fileMenu, "actionRecord", tr("Record…"),
                         {QKeySequence(Qt::CTRL | Qt::Key_S)}, true);
    m_recordAction->setCheckable(true);
    connect(m_recordAction, &QAction::triggered, this, &StudioWindow::toggleRecording);
    m_journalAction = add(fileMenu, "actionJournal", tr("With link journal"), {}, true);
    m_journalAction->setCheckable(true);
    m_journalAction->setToolTip(tr("Also record every byte of the link in a journal beside the "
                                   "CSV file"));
    fileMenu->addSeparator();
    m_exportAction = add(fileMenu, "actionExportPlot", tr("Export plot…"),
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, false);
    connect(m_exportAction, &QAction::triggered, this, &StudioWindow::choosePlotExport);
    fileMenu->addSeparator();
    QAction* quit = add(fileMenu, "actionQuit", tr("Quit"), {QKeySequence::Quit}, false);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    m_toolBar->addSeparator();
    m_pauseAction = add(viewMenu, "actionPause", tr("Pause plot"),
                        {QKeySequence(Qt::Key_Pause), QKeySequence(Qt::CTRL | Qt::Key_P)}, true);
    m_pauseAction->setCheckable(true);
    m_clearAction = add(viewMenu, "actionClear", tr("Clear plot"),
                        {QKeySequence(Qt::CTRL | Qt::Key_L)}, true);
    connect(m_clearAction, &QAction::triggered, this, &StudioWindow::clearPlot);
    m_resetStatsAction = add(viewMenu, "actionResetStats", tr("Reset statistics"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, true);
    connect(m_resetStatsAction, &QAction::triggered, this, &StudioWindow::resetStats);
    m_holdAction = add(viewMenu, "actionHold", tr("Hold"), {QKeySequence(Qt::CTRL | Qt::Key_H)}, true);
    m_holdAction->setCheckable(true);
    m_holdAction->setToolTip(tr("Keep the reading shown; the plot and the recording go on"));
    m_relativeAction = add(viewMenu, "actionRelative", tr("Relative (Δ)"),
                           {QKeySequence(Qt::CTRL | Qt::Key_D)}, true);
    m_relativeAction->setCheckable(true);
    m_relativeAction->setToolTip(tr("Show, plot and count the readings as differences from the "
                                    "current one"));
    connect(m_relativeAction, &QAction::toggled, this, &StudioWindow::setRelative);
    m_copyAction = add(viewMenu, "actionCopy", tr("Copy reading"), {QKeySequence::Copy}, true);
    connect(m_copyAction, &QAction::triggered, this, &StudioWindow::copyReading);
    viewMenu->addSeparator();
    m_statsAction = add(viewMenu, "actionStatistics", tr("Statistics"), {}, false);
    m_statsAction->setCheckable(true);
    m_statsAction->setChecked(true);
    m_eventsAction = add(viewMenu, "actionEvents", tr("Events"),
                         {QKeySequence(Qt::CTRL | Qt::Key_E)}, false);
    m_eventsAction->setCheckable(true);
    m_fullScreenAction = add(viewMenu, "actionFullScreen", tr("Large digits, full screen"),
                             {QKeySequence(Qt::Key_F11)}, false);
    m_fullScreenAction->setCheckable(true);
    connect(m_fullScreenAction, &QAction::toggled, this, &StudioWindow::setFullScreenReadout);
    m_elapsedAction = add(viewMenu, "actionElapsedTime", tr("Elapsed time"),
                          {QKeySequence(Qt::CTRL | Qt::Key_T)}, false);
    m_elapsedAction->setCheckable(true);
    m_elapsedAction->setToolTip(tr("Time on the plot since the capture started, in place of "
                                   "the time of day"));
    connect(m_elapsedAction, &QAction::toggled, this, &StudioWindow::updateTimeAxis);
}

void StudioWindow::buildLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);

    m_problem = new MessageBar(MessageBar::Kind::Problem, central);
    m_problem->setObjectName("problemBar");
    m_silence = new MessageBar(MessageBar::Kind::Warning, central);
    m_silence->setObjectName("silenceHint");
    m_news = new MessageBar(MessageBar::Kind::News, central);
    m_news->setObjectName("newsBar");
    layout->addWidget(m_problem);
    layout->addWidget(m_silence);
    layout->addWidget(m_news);

    // The readout takes a share of the height that grows with the window; the plot the rest.
    m_split = new QSplitter(Qt::Vertical, central);
    m_split->setObjectName("mainSplitter");
    m_split->setChildrenCollapsible(false);
    m_readout = new ReadoutView(m_split);
    m_plot = new PlotView(m_store, m_split);
    m_plot->setMinimumHeight(160);
    connect(m_pauseAction, &QAction::toggled, m_plot, &PlotView::setPaused);
    connect(m_holdAction, &QAction::toggled, m_readout, &ReadoutView::setHeld);
    m_statsTable = new StatsView(m_split);
    m_statsTable->setMinimumHeight(60);
    m_split->addWidget(m_readout);
    m_split->addWidget(m_plot);
    m_split->addWidget(m_statsTable);
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 3);
    m_split->setStretchFactor(2, 1);
    m_split->setSizes({280, 360, 120});
    layout->addWidget(m_split, 1);
    setCentralWidget(central);
    connect(m_statsAction, &QAction::toggled, m_statsTable, &QWidget::setVisible);

    m_events = new EventsView(this);
    m_eventsDock = new QDockWidget(tr("Events"), this);
    m_eventsDock->setObjectName("eventsDock");
    m_eventsDock->setWidget(m_events);
    addDockWidget(Qt::BottomDockWidgetArea, m_eventsDock);
    m_eventsDock->hide();
    connect(m_eventsAction, &QAction::toggled, m_eventsDock, &QWidget::setVisible);
    connect(m_eventsDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!isFullScreen()) m_eventsAction->setChecked(visible);
    });

    auto makeStatus = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        return label;
    };
    m_portStatus = makeStatus("portStatus");
    m_stateStatus = makeStatus("stateStatus");
    m_healthStatus = makeStatus("healthStatus");
    m_recordStatus = makeStatus("recordStatus");
    auto* eventsButton = new QToolButton(this);
    eventsButton->setObjectName("eventsButton");
    eventsButton->setDefaultAction(m_eventsAction);
    eventsButton->setAutoRaise(true);
    statusBar()->addWidget(m_portStatus);
    statusBar()->addWidget(m_stateStatus);
    statusBar()->addWidget(m_healthStatus, 1);
    statusBar()->addPermanentWidget(m_recordStatus);
    statusBar()->addPermanentWidget(eventsButton);
}

void StudioWindow::restoreLayout() {
    m_settings.beginGroup("window");
    if (m_settings.contains("geometry")) restoreGeometry(m_settings.value("geometry").toByteArray());
    if (m_settings.contains("splitter")) m_split->restoreState(m_settings.value("splitter").toByteArray());
    m_statsAction->setChecked(m_settings.value("statistics", true).toBool());
    m_statsTable->setVisible(m_statsAction->isChecked());
    m_eventsAction->setChecked(m_settings.value("events", false).toBool());
    m_elapsedAction->setChecked(m_settings.value("elapsedTime", false).toBool());
    m_settings.endGroup();
}

void StudioWindow::saveLayout() {
    m_settings.beginGroup("window");
    m_settings.setValue("geometry", saveGeometry());
    m_settings.setValue("splitter", m_split->saveState());
    m_settings.setValue("statistics", m_statsAction->isChecked());
    m_settings.setValue("events", m_eventsAction->isChecked());
    m_settings.setValue("elapsedTime", m_elapsedAction->isChecked());
    m_settings.endGroup();
}

void StudioWindow::makeSession(const capture::Connection& connection) {
    m_session.reset();
    m_session = std::make_unique<capture::Session>(connection, capture::systemPortFor(connection),
                                                   m_decoders);
    using capture::Session;
    Session* session = m_session.get();
    connect(session, &Session::readingArrived, this, &StudioWindow::onReading);
    connect(session, &Session::failed, this, &StudioWindow::onFailure);
    connect(session, &Session::linkLost, this, &StudioWindow::onLinkLost);
    connect(session, &Session::linkBack, this, &StudioWindow::onLinkBack);
    connect(session, &Session::silent, this, &StudioWindow::onSilent);
    connect(session, &Session::answeringAgain, this, &StudioWindow::onAnsweringAgain);
    connect(session, &Session::stateChanged, this, &StudioWindow::updateState);
    // The counters change with every request and reply; shown once a second.
    connect(session, &Session::healthChanged, this, [this] { m_healthDirty = true; });
    connect(session, &Session::recordingFailed, this, &StudioWindow::onRecordingFailed);
    updateState();
    updateHealth();
    updateTitle();
}

void StudioWindow::setConnection(const capture::Connection& connection, Remember remember) {
    stop();
    if (remember == Remember::Yes) saveConnection(m_settings, connection);
    // A recording goes on into the same files with the next meter.
    std::optional<capture::RecordingPaths> recording;
    if (m_session && m_session->recording().active()) {
        recording = capture::RecordingPaths{m_session->recording().csvPath(),
                                            m_session->recording().journalPath()};
    }
    makeSession(connection);
    if (recording) {
        if (const auto problem = m_session->startRecording(*recording)) {
            showProblem(tr("Cannot record: %1").arg(QString::fromStdString(problem->detail)));
            stopRecording();
        }
    }
}

void StudioWindow::updateTitle() {
    const decoders::MeterFamilyRow* family = m_session->connection().family();
    const QString meter = family ? QString::fromUtf8(family->name.data(),
                                                     static_cast<qsizetype>(family->name.size()))
                                 : QString::fromStdString(m_session->connection().decoderClass);
    setWindowTitle(tr("%1 on %2 — Lodrix Studio")
                       .arg(meter, describeConnection(m_session->connection())));
}

bool StudioWindow::capturing() const {
    return m_session->running();
}

void StudioWindow::start() {
    if (capturing()) return;
    m_problem->dismiss();
    m_captureStart = QDateTime::currentMSecsSinceEpoch();
    updateTimeAxis();
    m_session->start();
    updateState();
}

void StudioWindow::stop() {
    if (!m_session) return;
    m_session->stop();
    if (m_statsDirty) updateStats();
    m_store.captureStopped(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    m_silence->dismiss();
    updateState();
}

void StudioWindow::onReading(const capture::Reading& reading) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(reading.time.time_since_epoch())
            .count());
    m_lastReading = reading.typed;
    // With REL, a reading of the reference's function is taken as its difference from it; a
    // reading of another function ends REL, as on the meter.
    decoders::TypedReading typed = reading.typed;
    QString title = functionTitle(typed);
    std::string seriesLabel = typed.label;
    if (m_reference && (typed.label != m_reference->label || typed.unit != m_reference->unit)) {
        m_reference.reset();  // the news below is the one event for it
        m_relativeAction->setChecked(false);
        showNews(tr("Relative off: the function changed"));
    }
    if (m_reference) {
        title = tr("Δ %1 from %2").arg(title, m_reference->text);
        seriesLabel += " Δ";
        if (typed.value && !typed.overload) {
            typed.value = *typed.value - m_reference->value;
            typed.text = formatQuantity(*typed.value, typed.resolution, typed.unit);
            if (typed.coupling) typed.text += " " + std::string(decoders::couplingName(*typed.coupling));
        }
    }
    // The digits first: they are what a person watches.
    m_readout->showReading(typed, at, title);
    updateReadoutMark();
    // A line without a meaning known here has no function to plot or count.
    if (!typed.label.empty()) {
        PlotReading point;
        point.t = at.toMSecsSinceEpoch();
        point.key = {seriesLabel, typed.unit};
        point.title = title.toStdString();
        point.value = typed.value;
        point.overRange = typed.overload;
        point.resolution = typed.resolution;
        m_store.append(point);
        m_plot->dataChanged();
        m_stats.add(point.title, typed.unit, typed.overload ? std::nullopt : typed.value,
                    typed.resolution);
        // The table follows once a second; a new function at once, so that its row is marked.
        if (!m_statsTable->marks(point.title, typed.unit) || !m_stateClock.isActive()) {
            m_statsTable->showStats(m_stats, point.title, typed.unit);
            m_statsDirty = false;
        } else {
            m_statsDirty = true;
        }
    }
    emit readingShown(reading.typed);
}

QString StudioWindow::functionTitle(const decoders::TypedReading& reading) const {
    if (!reading.quantity) return QString::fromStdString(reading.label);
    QString title = tr(quantityText(*reading.quantity));
    if (reading.coupling) title = QString::fromUtf8(decoders::couplingName(*reading.coupling).data()) + " " + title;
    return title;
}

void StudioWindow::updateStats() {
    m_statsDirty = false;
    m_statsTable->showStats(m_stats);
}

void StudioWindow::onFailure(const capture::Failure& failure) {
    showProblem(wording::failure(failure));
    updateState();
}

void StudioWindow::onLinkLost(const capture::Failure& failure) {
    m_store.beginGap(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    QString what = wording::failure(failure);
    if (what.endsWith('.')) what.chop(1);
    showProblem(tr("%1; trying again every %2 s")
                    .arg(what)
                    .arg(m_session->reconnectInterval().count() / 1000));
    updateState();
}

void StudioWindow::onLinkBack(std::chrono::milliseconds gap) {
    m_store.endGap(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    m_problem->dismiss();
    showNews(tr("Link back after %1 s").arg(std::llround(gap.count() / 1000.0)));
    updateState();
}

void StudioWindow::onSilent() {
    const QString text =
        tr("The meter on %1 has not answered for %2 s. Check that it is switched on, that "
           "its PC link (RS-232 output) is enabled, that the cable is plugged in at both "
           "ends, and that this is its port (Connection…).")
            .arg(m_session->portIdentity().device)
            .arg(m_session->options().silenceNotice.count() / 1000);
    m_silence->showMessage(text);
    addEvent(text);
    updateReadoutMark();
    // Silent since the last reply (or since the port opened), not since it was noticed.
    m_store.beginSilence(QDateTime::currentMSecsSinceEpoch() - m_session->sinceLastReply().count());
    m_plot->dataChanged();
}

void StudioWindow::onAnsweringAgain() {
    m_silence->dismiss();
    m_store.endSilence(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    showNews(tr("The meter answers again"));
}

void StudioWindow::onRecordingFailed(const capture::RecordingProblem& problem) {
    const QString detail = QString::fromStdString(problem.detail);
    showProblem(problem.kind == capture::RecordingProblem::Kind::CsvWriteFailed
                    ? tr("Recording stopped: writing the CSV file failed: %1").arg(detail)
                    : tr("Recording stopped: writing the journal failed: %1").arg(detail));
    stopRecording();
}

void StudioWindow::updateState() {
    if (!m_session) return;
    const bool running = capturing();
    m_startAction->setText(running ? tr("Stop") : tr("Start"));
    m_connectionAction->setEnabled(!running);
    const serial::PortIdentity id = m_session->portIdentity();
    const QString where = describeConnection(m_session->connection());
    m_portStatus->setText(id.device.isEmpty() || id.device == where
                              ? where
                              : tr("%1 (%2)").arg(where, id.device));
    QString state;
    if (m_session->state() == capture::SessionState::NoLink)
        state = tr("Reconnecting every %1 s").arg(m_session->reconnectInterval().count() / 1000);
    else if (running)
        state = tr("Capturing");
    else
        state = tr("Stopped");
    m_stateStatus->setText(state);
    m_plot->setCapturing(running);
    if (running && !m_stateClock.isActive()) m_stateClock.start();
    if (!running) m_stateClock.stop();
    updateReadoutMark();
    updateHealth();
}

void StudioWindow::updateReadoutMark() {
    if (!m_session) return;
    // The next reply is due within the last reading's pacing, with room.
    const capture::Pacing pacing = capture::pacingFor(m_lastReading.line);
    const std::chrono::milliseconds due = pacing.request + pacing.timeOut + kReplyRoom;
    const std::chrono::milliseconds silentFor = m_session->sinceLastReply();
    m_readout->setMark(readoutMark(m_session->state(), silentFor, due), silentFor);
}

void StudioWindow::updateHealth() {
    m_healthDirty = false;
    const capture::LinkHealth& h = m_session->health();
    m_healthStatus->setText(tr("replies %1 · time-outs %2 · dropped frames %3 · discarded bytes %4")
                                .arg(h.replies)
                                .arg(h.timeOuts)
                                .arg(h.droppedFrames)
                                .arg(h.discardedBytes));
}

void StudioWindow::updateRecordStatus() {
    const capture::Recording& recording = m_session->recording();
    if (!recording.active()) {
        m_recordStatus->clear();
        return;
    }
    m_recordStatus->setText(
        tr("Recording %1 · %n row(s) · %2", nullptr, static_cast<int>(recording.rows()))
            .arg(QFileInfo(QString::fromStdString(recording.csvPath())).fileName(),
                 clockText(m_session->recordingFor().count())));
}

QString StudioWindow::proposedRecordingPath() const {
    return proposedPath(".csv");
}

QString StudioWindow::proposedPath(std::string_view suffix) const {
    QString folder = m_settings.value("recording/folder").toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const decoders::MeterFamilyRow* family = m_session->connection().family();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name =
        proposedRecordingName(family ? family->name : std::string_view("meter"), local, suffix);
    return QDir(folder).filePath(QString::fromStdString(name));
}

bool StudioWindow::startRecording(const QString& csvPath) {
    const std::string path = withCsvSuffix(csvPath.toStdString());
    const std::string journalPath =
        m_journalAction->isChecked() ? journalPathBeside(path) : std::string();
    if (const auto problem = m_session->startRecording({path, journalPath})) {
        const QString detail = QString::fromStdString(problem->detail);
        showProblem(problem->kind == capture::RecordingProblem::Kind::SameFile
                        ? tr("Cannot record: the CSV file and the link journal would be one "
                             "file, %1")
                              .arg(detail)
                        : tr("Cannot record: %1").arg(detail));
        m_recordAction->setChecked(false);
        return false;
    }
    const QFileInfo file(QString::fromStdString(path));
    m_settings.setValue("recording/folder", file.absolutePath());
    m_recordAction->setChecked(true);
    m_recordAction->setText(tr("Stop recording"));
    m_journalAction->setEnabled(false);
    m_recordClock.start();
    updateRecordStatus();
    addEvent(journalPath.empty()
                 ? tr("Recording to %1").arg(file.absoluteFilePath())
                 : tr("Recording to %1, link journal %2")
                       .arg(file.absoluteFilePath(), QString::fromStdString(journalPath)));
    return true;
}

void StudioWindow::stopRecording() {
    if (m_session && m_session->recording().active()) {
        const capture::Recording& recording = m_session->recording();
        const QString file = QString::fromStdString(recording.csvPath());
        const auto rows = static_cast<int>(recording.rows());
        m_session->stopRecording();
        if (m_news) {
            const QString name = QFileInfo(file).fileName();
            showNews(rows == 1 ? tr("Recording saved: 1 row in %1").arg(name)
                               : tr("Recording saved: %1 rows in %2").arg(rows).arg(name));
        }
    }
    m_recordClock.stop();
    if (!m_recordAction) return;
    m_recordAction->setChecked(false);
    m_recordAction->setText(tr("Record…"));
    m_journalAction->setEnabled(true);
    updateRecordStatus();
}

void StudioWindow::toggleRecording() {
    if (m_session->recording().active()) {
        stopRecording();
        return;
    }
    m_recordAction->setChecked(false);
    const QString path = m_chooseFile ? m_chooseFile(this, proposedRecordingPath()) : QString();
    if (!path.isEmpty()) startRecording(path);
}

void StudioWindow::chooseConnection() {
    if (capturing() || !m_chooseConnection) return;
    const std::optional<capture::Connection> chosen =
        m_chooseConnection(this, m_session->connection());
    if (chosen) setConnection(*chosen);
}

void StudioWindow::choosePlotExport() {
    if (!m_choosePlotExport) return;
    const std::optional<PlotExport> target =
        m_choosePlotExport(this, proposedPath(".png"), m_plot->size());
    if (target) exportPlot(*target);
}

bool StudioWindow::exportPlot(const PlotExport& target) {
    const QString path = QString::fromStdString(withSuffix(target.path.toStdString(), ".png"));
    const QSize size = target.size.isEmpty() ? m_plot->size() : target.size;
    if (const std::optional<QString> problem = m_plot->exportPicture(path, size)) {
        showProblem(tr("Cannot save the plot to %1: %2").arg(path, *problem));
        return false;
    }
    showNews(tr("Plot saved: %1 (%2 × %3 px)")
                 .arg(QFileInfo(path).fileName())
                 .arg(size.width())
                 .arg(size.height()));
    return true;
}

void StudioWindow::copyReading() {
    if (m_lastReading.line.empty()) return;
    const QString text = m_lastReading.text.empty()
                             ? withoutLineEnd(QString::fromStdString(m_lastReading.line))
                             : QString::fromStdString(m_lastReading.text);
    QApplication::clipboard()->setText(text);
}

void StudioWindow::clearPlot() {
    m_store.clear();
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    if (m_session->state() == capture::SessionState::NoLink) m_store.beginGap(now);
    if (m_session->state() == capture::SessionState::Silent) m_store.beginSilence(now);
    m_plot->timeViewport().reset();
    m_plot->refresh();
}

void StudioWindow::setRelative(bool on) {
    if (!on) {
        if (m_reference) addEvent(tr("Relative off"));
        m_reference.reset();
        return;
    }
    const decoders::TypedReading& last = m_lastReading;
    if (!last.value || last.overload || last.label.empty()) {
        m_relativeAction->setChecked(false);
        showNews(tr("No reading with a value to be relative to"));
        return;
    }
    const QString text = QString::fromStdString(last.text.empty() ? last.line : last.text);
    m_reference = Reference{last.label, last.unit, *last.value, text};
    addEvent(tr("Relative to %1").arg(text));
}

void StudioWindow::updateTimeAxis() {
    std::optional<std::int64_t> origin;
    if (m_elapsedAction->isChecked()) origin = m_captureStart ? m_captureStart : m_store.firstTime();
    m_plot->setElapsedOrigin(origin);
}

void StudioWindow::resetStats() {
    m_stats.reset();
    updateStats();
}

void StudioWindow::setFullScreenReadout(bool on) {
    if (on == isFullScreen()) return;
    if (on) {
        m_beforeFullScreen = {m_plot->isVisible(), m_statsTable->isVisible(),
                              m_eventsDock->isVisible(), m_toolBar->isVisible()};
        m_plot->hide();
        m_statsTable->hide();
        m_eventsDock->hide();
        m_toolBar->hide();
        menuBar()->hide();
        statusBar()->hide();
        showFullScreen();
    } else {
        showNormal();
        m_plot->setVisible(m_beforeFullScreen.plot);
        m_statsTable->setVisible(m_beforeFullScreen.stats);
        m_eventsDock->setVisible(m_beforeFullScreen.events);
        m_toolBar->setVisible(m_beforeFullScreen.tools);
        menuBar()->show();
        statusBar()->show();
    }
    if (m_fullScreenAction->isChecked() != on) m_fullScreenAction->setChecked(on);
}

void StudioWindow::showProblem(const QString& text) {
    if (m_problem->isVisibleTo(this) && m_problem->text() == text) return;
    m_problem->showMessage(text);
    addEvent(text);
}

void StudioWindow::showNews(const QString& text) {
    m_news->showMessage(text);
    addEvent(text);
}

void StudioWindow::addEvent(const QString& text) {
    m_events->add(QDateTime::currentDateTime(), text);
}

void StudioWindow::keyPressEvent(QKeyEvent* event) {
    // Escape leaves the large-digits view, as it leaves full screen elsewhere.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setFullScreenReadout(false);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    if (isFullScreen()) setFullScreenReadout(false);
    saveLayout();
    stop();
    stopRecording();
    event->accept();
}

}  // namespace studio
