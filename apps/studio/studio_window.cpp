#include "apps/studio/studio_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "apps/studio/connection_dialog.h"
#include "apps/studio/core/si_prefix.h"
#include "apps/studio/plot_view.h"
#include "apps/wording/messages.h"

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

QString number(double value) {
    return QString::number(value, 'g', 7);
}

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
    setWindowTitle(tr("Lodrix Studio"));
    m_chooseFile = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, tr("Record to"), QString(),
                                            tr("CSV files (*.csv);;All files (*)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_chooseConnection = [](QWidget* parent, const capture::Connection& current) {
        return ConnectionDialog::ask(parent, current);
    };
    buildActions();
    buildLayout();
    makeSession(loadConnection(m_settings));

    m_recordClock.setInterval(1000);
    connect(&m_recordClock, &QTimer::timeout, this, &StudioWindow::updateRecordStatus);
    resize(900, 640);
}

StudioWindow::~StudioWindow() {
    stopRecording();
    m_session.reset();
}

void StudioWindow::buildActions() {
    QToolBar* bar = addToolBar(tr("Capture"));
    bar->setObjectName("toolBar");
    bar->setMovable(false);
    auto add = [&](const QString& name, const QString& text, QList<QKeySequence> keys) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        bar->addAction(action);
        addAction(action);
        return action;
    };
    m_startAction = add("actionStart", tr("Start"), {QKeySequence(Qt::Key_F5),
                                                     QKeySequence(Qt::CTRL | Qt::Key_R)});
    connect(m_startAction, &QAction::triggered, this, [this] { capturing() ? stop() : start(); });
    m_connectionAction = add("actionConnection", tr("Connection…"),
                             {QKeySequence(Qt::CTRL | Qt::Key_K)});
    connect(m_connectionAction, &QAction::triggered, this, &StudioWindow::chooseConnection);
    bar->addSeparator();
    m_recordAction = add("actionRecord", tr("Record…"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    m_recordAction->setCheckable(true);
    connect(m_recordAction, &QAction::triggered, this, &StudioWindow::toggleRecording);
    m_journalAction = add("actionJournal", tr("With link journal"), {});
    m_journalAction->setCheckable(true);
    m_journalAction->setToolTip(tr("Also record every byte of the link in a journal beside the "
                                   "CSV file"));
    bar->addSeparator();
    m_pauseAction = add("actionPause", tr("Pause plot"), {QKeySequence(Qt::Key_Pause),
                                                          QKeySequence(Qt::CTRL | Qt::Key_P)});
    m_pauseAction->setCheckable(true);
    m_clearAction = add("actionClear", tr("Clear plot"), {QKeySequence(Qt::CTRL | Qt::Key_L)});
    connect(m_clearAction, &QAction::triggered, this, &StudioWindow::clearPlot);
    m_resetStatsAction = add("actionResetStats", tr("Reset statistics"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
    connect(m_resetStatsAction, &QAction::triggered, this, &StudioWindow::resetStats);
    m_copyAction = add("actionCopy", tr("Copy reading"), {QKeySequence::Copy});
    connect(m_copyAction, &QAction::triggered, this, &StudioWindow::copyReading);
}

void StudioWindow::buildLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* readingBox = new QWidget(central);
    auto* readingLayout = new QVBoxLayout(readingBox);
    readingLayout->setContentsMargins(8, 4, 8, 4);
    readingLayout->setSpacing(0);
    m_function = new QLabel(tr("No reading yet"), readingBox);
    m_function->setObjectName("functionLabel");
    QFont functionFont = m_function->font();
    functionFont.setPointSizeF(functionFont.pointSizeF() * 1.3);
    m_function->setFont(functionFont);
    auto* valueRow = new QHBoxLayout;
    m_value = new QLabel(QStringLiteral("-----"), readingBox);
    m_value->setObjectName("valueLabel");
    QFont big = m_value->font();
    big.setPointSizeF(big.pointSizeF() * 4.5);
    big.setBold(true);
    big.setStyleHint(QFont::Monospace);
    big.setFamily("DejaVu Sans Mono");
    m_value->setFont(big);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_unit = new QLabel(readingBox);
    m_unit->setObjectName("unitLabel");
    QFont unitFont = m_unit->font();
    unitFont.setPointSizeF(unitFont.pointSizeF() * 2.2);
    m_unit->setFont(unitFont);
    valueRow->addWidget(m_value);
    valueRow->addWidget(m_unit, 0, Qt::AlignBottom);
    valueRow->addStretch();
    m_rawLine = new QLabel(readingBox);
    m_rawLine->setObjectName("rawLineLabel");
    m_rawLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastTime = new QLabel(readingBox);
    m_lastTime->setObjectName("lastTimeLabel");
    auto* smallRow = new QHBoxLayout;
    smallRow->addWidget(m_rawLine);
    smallRow->addStretch();
    smallRow->addWidget(m_lastTime);
    readingLayout->addWidget(m_function);
    readingLayout->addLayout(valueRow);
    readingLayout->addLayout(smallRow);
    layout->addWidget(readingBox);

    m_hint = new QLabel(central);
    m_hint->setObjectName("silenceHint");
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet("QLabel { background: #fff3cd; color: #664d03; padding: 6px; "
                          "border: 1px solid #e0c060; }");
    m_hint->hide();
    layout->addWidget(m_hint);

    auto* split = new QSplitter(Qt::Vertical, central);
    m_plot = new PlotView(m_store, split);
    m_plot->setMinimumHeight(200);
    connect(m_pauseAction, &QAction::toggled, m_plot, &PlotView::setPaused);
    m_statsTable = new QTableWidget(0, 7, split);
    m_statsTable->setObjectName("statsTable");
    m_statsTable->setHorizontalHeaderLabels({tr("Function"), tr("Count"), tr("Min"), tr("Max"),
                                             tr("Mean"), tr("Std. dev."), tr("Over range")});
    m_statsTable->verticalHeader()->hide();
    m_statsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    split->addWidget(m_plot);
    split->addWidget(m_statsTable);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    setCentralWidget(central);

    auto makeStatus = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        return label;
    };
    m_portStatus = makeStatus("portStatus");
    m_stateStatus = makeStatus("stateStatus");
    m_healthStatus = makeStatus("healthStatus");
    m_recordStatus = makeStatus("recordStatus");
    m_errorStatus = makeStatus("errorStatus");
    m_errorStatus->setStyleSheet("QLabel { color: #a00000; }");
    statusBar()->addWidget(m_portStatus);
    statusBar()->addWidget(m_stateStatus);
    statusBar()->addWidget(m_healthStatus);
    statusBar()->addWidget(m_errorStatus, 1);
    statusBar()->addPermanentWidget(m_recordStatus);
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
    connect(session, &Session::answeringAgain, m_hint, &QWidget::hide);
    connect(session, &Session::stateChanged, this, &StudioWindow::updateState);
    connect(session, &Session::healthChanged, this, &StudioWindow::updateHealth);
    connect(session, &Session::recordingFailed, this, &StudioWindow::onRecordingFailed);
    updateState();
    updateHealth();
}

void StudioWindow::setConnection(const capture::Connection& connection) {
    stop();
    saveConnection(m_settings, connection);
    // A recording goes on into the same files with the next meter.
    std::optional<capture::RecordingPaths> recording;
    if (m_session && m_session->recording().active()) {
        recording = capture::RecordingPaths{m_session->recording().csvPath(),
                                            m_session->recording().journalPath()};
    }
    makeSession(connection);
    if (recording) {
        if (const auto problem = m_session->startRecording(*recording)) {
            showError(tr("Cannot record: %1").arg(QString::fromStdString(problem->detail)));
            stopRecording();
        }
    }
}

bool StudioWindow::capturing() const {
    return m_session->running();
}

void StudioWindow::start() {
    if (capturing()) return;
    m_errorStatus->clear();
    m_session->start();
    updateState();
}

void StudioWindow::stop() {
    if (!m_session) return;
    const bool inGap = m_session->state() == capture::SessionState::NoLink;
    m_session->stop();
    if (inGap) m_store.endGap(QDateTime::currentMSecsSinceEpoch());
    m_store.breakSeries();
    m_hint->hide();
    updateState();
}

void StudioWindow::onReading(const capture::Reading& reading) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(reading.time.time_since_epoch())
            .count());
    const decoders::TypedReading& typed = reading.typed;
    updateRecordStatus();
    m_store.append(at.toMSecsSinceEpoch(), {typed.label, typed.unit}, typed.value);
    m_plot->dataChanged();
    if (!typed.label.empty()) {
        m_stats.add(functionTitle(typed).toStdString(), typed.unit,
                    typed.overload ? std::nullopt : typed.value);
        updateStats();
    }
    showReading(typed, at);
}

QString StudioWindow::functionTitle(const decoders::TypedReading& reading) const {
    if (!reading.quantity) return QString::fromStdString(reading.label);
    QString title = tr(quantityText(*reading.quantity));
    if (reading.coupling) title = QString::fromUtf8(decoders::couplingName(*reading.coupling).data()) + " " + title;
    return title;
}

void StudioWindow::showReading(const decoders::TypedReading& reading, const QDateTime& at) {
    m_lastReading = reading;
    const QString text = QString::fromStdString(reading.text);
    const qsizetype blank = text.indexOf(' ');
    if (text.isEmpty()) {
        m_value->setText(withoutLineEnd(QString::fromStdString(reading.line)));
        m_unit->clear();
    } else {
        m_value->setText(blank < 0 ? text : text.left(blank));
        m_unit->setText(blank < 0 ? QString() : text.mid(blank + 1));
    }
    m_function->setText(functionTitle(reading));
    m_rawLine->setText(tr("Line: %1").arg(withoutLineEnd(QString::fromStdString(reading.line))));
    m_lastTime->setText(tr("Last reading: %1").arg(at.toString("yyyy-MM-dd HH:mm:ss.zzz")));
    emit readingShown(reading);
}

void StudioWindow::updateStats() {
    const auto& entries = m_stats.entries();
    m_statsTable->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const FunctionStats& e = entries[static_cast<std::size_t>(row)];
        const bool any = e.values.count() > 0;
        const SiPrefix prefix =
            any ? siPrefixFor(std::max(std::abs(e.values.min()), std::abs(e.values.max())), e.unit)
                : SiPrefix{};
        const QString unit = QString::fromStdString(prefix.symbol + e.unit);
        const auto shown = [&](double v) { return number(v * prefix.factor); };
        const QStringList cells{
            QString::fromStdString(e.function) + (unit.isEmpty() ? "" : " [" + unit + "]"),
            QString::number(e.values.count()),
            any ? shown(e.values.min()) : QString(),
            any ? shown(e.values.max()) : QString(),
            any ? shown(e.values.mean()) : QString(),
            e.values.count() > 1 ? shown(e.values.stddev()) : QString(),
            QString::number(e.overRange)};
        for (int col = 0; col < cells.size(); ++col) {
            QTableWidgetItem* item = m_statsTable->item(row, col);
            if (!item) {
                item = new QTableWidgetItem;
                m_statsTable->setItem(row, col, item);
            }
            if (item->text() != cells[col]) item->setText(cells[col]);
        }
    }
}

void StudioWindow::onFailure(const capture::Failure& failure) {
    showError(wording::failure(failure));
    updateState();
}

void StudioWindow::onLinkLost(const capture::Failure& failure) {
    m_store.beginGap(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    showError(tr("%1; trying again every %2 s")
                  .arg(wording::failure(failure))
                  .arg(m_session->reconnectInterval().count() / 1000));
    updateState();
}

void StudioWindow::onLinkBack(std::chrono::milliseconds gap) {
    m_store.endGap(QDateTime::currentMSecsSinceEpoch());
    m_plot->dataChanged();
    showError(QString());
    m_errorStatus->setText(tr("Link back after %1 s").arg(gap.count() / 1000.0, 0, 'f', 1));
    updateState();
}

void StudioWindow::onSilent() {
    m_hint->setText(
        tr("The meter on %1 has not answered for %2 s. Check that it is switched on, that "
           "its PC link (RS-232 output) is enabled, that the cable is plugged in at both "
           "ends, and that this is its port (Connection…).")
            .arg(m_session->portIdentity().device)
            .arg(m_session->options().silenceNotice.count() / 1000));
    m_hint->show();
}

void StudioWindow::onRecordingFailed(const capture::RecordingProblem& problem) {
    const QString detail = QString::fromStdString(problem.detail);
    showError(problem.kind == capture::RecordingProblem::Kind::CsvWriteFailed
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
}

void StudioWindow::updateHealth() {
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

bool StudioWindow::startRecording(const QString& csvPath) {
    const std::string path = csvPath.toStdString();
    const std::string journalPath =
        m_journalAction->isChecked() ? journalPathBeside(path) : std::string();
    if (const auto problem = m_session->startRecording({path, journalPath})) {
        const QString detail = QString::fromStdString(problem->detail);
        showError(problem->kind == capture::RecordingProblem::Kind::SameFile
                      ? tr("Cannot record: the CSV file and the link journal would be one "
                           "file, %1")
                            .arg(detail)
                      : tr("Cannot record: %1").arg(detail));
        m_recordAction->setChecked(false);
        return false;
    }
    m_recordAction->setChecked(true);
    m_recordAction->setText(tr("Stop recording"));
    m_journalAction->setEnabled(false);
    m_recordClock.start();
    updateRecordStatus();
    return true;
}

void StudioWindow::stopRecording() {
    if (m_session) m_session->stopRecording();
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
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    if (!path.isEmpty()) startRecording(path);
}

void StudioWindow::chooseConnection() {
    if (capturing() || !m_chooseConnection) return;
    const std::optional<capture::Connection> chosen =
        m_chooseConnection(this, m_session->connection());
    if (chosen) setConnection(*chosen);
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
    if (m_session->state() == capture::SessionState::NoLink) {
        m_store.beginGap(QDateTime::currentMSecsSinceEpoch());
    }
    m_plot->timeViewport().reset();
    m_plot->refresh();
}

void StudioWindow::resetStats() {
    m_stats.reset();
    updateStats();
}

void StudioWindow::showError(const QString& text) {
    m_errorStatus->setText(text);
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    stop();
    stopRecording();
    event->accept();
}

}  // namespace studio
