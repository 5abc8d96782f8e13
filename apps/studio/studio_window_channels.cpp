// The window's computed channels: made, fed, shown, recorded and remembered.
#include "apps/studio/studio_window.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "apps/studio/core/recording_name.h"
#include "apps/studio/core/value_format.h"
#include "apps/studio/meter_panel.h"
#include "apps/studio/plot_view.h"
#include "formats/reading_csv.h"
#include "formats/timestamp.h"

namespace studio {

// Computed channels combine one or two of the window's meters by a recipe (product, ratio, or a
// factor and offset on one meter), each with its own panel, plot store and optional CSV recording.
// loadChannels rebuilds them from the "channels" settings array, and saveChannels rewrites that
// array after every add, remove or plot toggle. feedChannels passes each meter reading to the
// channels that use that meter; when the computation yields a value, showChannelValue puts it on
// the panel, the plot, the counters and any open recording. All stored entries are read and the
// array closed before any channel is added, because addChannel saves and so rewrites the very
// array being read. Entries that fail the checks are skipped quietly instead of reaching
// addChannel's problem message.
void StudioWindow::loadChannels() {
    const int count = m_settings.beginReadArray("channels");
    std::vector<ChannelSetup> setups;
    std::vector<bool> plotted;
    for (int i = 0; i < count; ++i) {
        m_settings.setArrayIndex(i);
        ChannelSetup setup;
        setup.recipe.name = m_settings.value("name").toString().trimmed().toStdString();
        setup.recipe.unit = m_settings.value("unit").toString().trimmed().toStdString();
        const int kind = m_settings.value("combination", 0).toInt();
        // A stored combination outside the range 0 to Scaled drops the entry before its plotted
        // flag is pushed, so setups and plotted stay index-aligned.
        if (kind < 0 || kind > static_cast<int>(Combination::Scaled)) continue;
        setup.recipe.combination = static_cast<Combination>(kind);
        // Clamped to 0–10000 ms, so a stored 25000 becomes 10000 and -5 becomes 0.
        setup.recipe.toleranceMs = std::clamp<qint64>(m_settings.value("toleranceMs", 300).toLongLong(), 0, 10000);
        setup.recipe.factor = m_settings.value("factor", 1.0).toDouble();
        setup.recipe.offset = m_settings.value("offset", 0.0).toDouble();
        // These are positions in m_meters; b defaults to 1, so an entry without indexes pairs
        // meters 0 and 1, two different meters.
        setup.a = m_settings.value("a", 0).toUInt();
        setup.b = m_settings.value("b", 1).toUInt();
        setups.push_back(setup);
        plotted.push_back(m_settings.value("plotted", true).toBool());
    }
    m_settings.endArray();
    // A channel whose meters are not there any more is left out.
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const ChannelSetup& setup = setups[i];
        const bool scaled = setup.recipe.combination == Combination::Scaled;
        // Besides the meter check addChannel also makes, an empty name or a non-finite factor or
        // offset drops the entry; b is not checked for Scaled, which uses one meter.
        if (setup.recipe.name.empty() || setup.a >= m_meters.size() ||
            (!scaled && (setup.b >= m_meters.size() || setup.b == setup.a)) ||
            !std::isfinite(setup.recipe.factor) || !std::isfinite(setup.recipe.offset))
            continue;
        if (Channel* channel = addChannel(setup)) channel->plotted = plotted[i];
    }
    arrangeMeters();
}

// Does nothing unless meters are remembered; the whole array is removed first so that a list that
// shrank leaves no old entries behind.
void StudioWindow::saveChannels() {
    if (!m_rememberMeters) return;
    m_settings.remove("channels");
    m_settings.beginWriteArray("channels", static_cast<int>(m_channels.size()));
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const Channel& channel = *m_channels[i];
        const ChannelRecipe& recipe = channel.computed.recipe();
        m_settings.setArrayIndex(static_cast<int>(i));
        m_settings.setValue("name", QString::fromStdString(recipe.name));
        m_settings.setValue("unit", QString::fromStdString(recipe.unit));
        m_settings.setValue("combination", static_cast<int>(recipe.combination));
        m_settings.setValue("toleranceMs", static_cast<qlonglong>(recipe.toleranceMs));
        m_settings.setValue("factor", recipe.factor);
        m_settings.setValue("offset", recipe.offset);
        m_settings.setValue("a", static_cast<uint>(indexOf(*channel.a)));
        // A Scaled channel has no b, so a's index is written in its place; loading ignores b for
        // Scaled, so this a == b pair is not rejected.
        m_settings.setValue("b", static_cast<uint>(channel.b ? indexOf(*channel.b) : indexOf(*channel.a)));
        m_settings.setValue("plotted", channel.plotted);
    }
    m_settings.endArray();
}

// Returns the new channel, owned by m_channels and valid until removeChannel erases it, or null
// with a problem shown when a meter index is out of range or, for Product and Ratio, b is out of
// range or equal to a; name and factor are not checked here.
Channel* StudioWindow::addChannel(const ChannelSetup& setup) {
    const bool scaled = setup.recipe.combination == Combination::Scaled;
    if (setup.a >= m_meters.size() || (!scaled && (setup.b >= m_meters.size() || setup.b == setup.a))) {
        showProblem(tr("A computed channel needs meters of this window"));
        return nullptr;
    }
    auto owned = std::make_unique<Channel>(setup.recipe);
    Channel& channel = *owned;
    channel.a = m_meters[setup.a].get();
    channel.b = scaled ? nullptr : m_meters[setup.b].get();
    channel.colour = nextColour();
    // The title is built from the recipe as the channel holds it, not from setup.
    const ChannelRecipe& recipe = channel.computed.recipe();
    const QString a = meterName(*channel.a);
    const QString b = channel.b ? meterName(*channel.b) : QString();
    QString formula;
    switch (recipe.combination) {
        case Combination::Product: formula = tr("%1 × %2").arg(a, b); break;
        case Combination::Ratio: formula = tr("%1 / %2").arg(a, b); break;
        case Combination::Scaled:
            formula = tr("%1 × %2 + %3")
                          .arg(QString::fromStdString(formats::csvNumber(recipe.factor)), a,
                               QString::fromStdString(formats::csvNumber(recipe.offset)));
            break;
    }
    // For example a Product named P of meters named V1 and A1 gets the title "P = V1 × A1".
    channel.title = tr("%1 = %2").arg(QString::fromStdString(recipe.name), formula);
    // The panel has to exist before the menu is filled and the mark is set, as both use
    // channel.panel; the channel is stored before saving so the save includes it.
    addPanel(channel);
    channel.panel->setObjectName("channelPanel");
    m_channels.push_back(std::move(owned));
    fillChannelMenu(channel);
    updateChannelMark(channel);
    saveChannels();
    arrangeMeters();
    addEvent(tr("Computed channel added: %1").arg(channel.title));
    return &channel;
}

// An out-of-range index, such as the menu's lookup gives for a channel no longer listed, does
// nothing.
void StudioWindow::removeChannel(std::size_t index) {
    if (index >= m_channels.size()) return;
    Channel& channel = *m_channels[index];
    // Copied before erase destroys the channel, for the event logged afterwards.
    const QString name = QString::fromStdString(channel.computed.recipe().name);
    // The recording is closed and reported while the channel and its panel still exist.
    stopRecording(channel);
    dropPanel(channel);
    m_channels.erase(m_channels.begin() + static_cast<std::ptrdiff_t>(index));
    saveChannels();
    arrangeMeters();
    addEvent(tr("Computed channel removed: %1").arg(name));
}

// The handlers hold the channel by reference and look up its index only when triggered, because
// removing an earlier channel shifts the indexes; a channel not found gives m_channels.size(),
// which the index-taking methods ignore.
void StudioWindow::fillChannelMenu(Channel& channel) {
    QMenu* menu = channel.panel->menu();
    // Left without text here; its label depends on whether a recording runs and is set each time
    // the menu opens.
    QAction* record = menu->addAction(QString());
    record->setObjectName("channelRecord");
    const auto indexOfChannel = [this](const Channel& c) {
        for (std::size_t i = 0; i < m_channels.size(); ++i)
            if (m_channels[i].get() == &c) return i;
        return m_channels.size();
    };
    connect(record, &QAction::triggered, this, [this, &channel, indexOfChannel] {
        const std::size_t index = indexOfChannel(channel);
        if (channel.recording.active()) {
            stopChannelRecording(index);
            return;
        }
        // Without a file chooser nothing is recorded; an empty path from it, as on cancel, starts
        // nothing.
        if (!m_chooseFile) return;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The suggestion keeps the folder of the window's proposed recording path and names the
        // file after the channel and the local time, ending in .csv.
        const QString proposed = QFileInfo(proposedRecordingPath()).dir().filePath(QString::fromStdString(
            proposedRecordingName(channel.computed.recipe().name, local, ".csv")));
        const QString path = m_chooseFile(this, proposed);
        if (!path.isEmpty()) startChannelRecording(index, path);
    });
    QAction* plotted = menu->addAction(tr("Show on plot"));
    plotted->setObjectName("channelPlotted");
    plotted->setCheckable(true);
    connect(plotted, &QAction::triggered, this, [this, &channel](bool on) {
        channel.plotted = on;
        saveChannels();
        arrangeMeters();
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(tr("Remove"));
    remove->setObjectName("channelRemove");
    connect(remove, &QAction::triggered, this, [this, &channel, indexOfChannel] {
        removeChannel(indexOfChannel(channel));
    });
    // Refreshed just before the menu shows, so text and check mark follow changes made elsewhere,
    // such as a recording closed after a write failure.
    connect(menu, &QMenu::aboutToShow, this, [&channel, record, plotted] {
        record->setText(channel.recording.active() ? tr("Stop recording") : tr("Record…"));
        plotted->setChecked(channel.plotted);
    });
}

void StudioWindow::chooseNewChannel() {
    if (!m_chooseChannel) return;
    QStringList names;
    QStringList units;
    // Listed in m_meters order, so the indexes in the returned setup address m_meters directly;
    // each unit is that of the meter's last reading.
    for (const auto& meter : m_meters) {
        names << meterName(*meter);
        units << QString::fromStdString(meter->lastReading.unit);
    }
    if (const std::optional<ChannelSetup> setup = m_chooseChannel(this, names, units))
        addChannel(*setup);
}

// Each reading of a meter goes, as the meter sent it (not relative), to the channels
// computed from it; one in another unit than its first (the meter switched function) as a
// reading without a value.
void StudioWindow::feedChannels(const Meter& meter, const capture::Reading& reading) {
    if (m_channels.empty()) return;
    const std::int64_t t = std::chrono::duration_cast<std::chrono::milliseconds>(
                               reading.time.time_since_epoch())
                               .count();
    // Milliseconds since the epoch; an overload reading enters with no value.
    const ChannelInput input{t, reading.typed.overload ? std::nullopt : reading.typed.value};
    const std::string& unit = reading.typed.unit;
    // An input's first unit is the one it stands for; a reading in another has no value here.
    const auto asInput = [&](std::string& first) {
        // The first unit is latched on the first reading; one without a unit latches nothing, so
        // the next reading's unit becomes the first. E.g. with unitA latched as V, a reading in A
        // feeds addA an input without a value.
        if (first.empty()) first = unit;
        ChannelInput taken = input;
        if (unit.empty() || unit != first) taken.value.reset();
        return taken;
    };
    for (const auto& channel : m_channels) {
        std::optional<ChannelValue> value;
        // A Product or Ratio channel never has a == b and a Scaled one has no b, so at most one of
        // these calls runs; the value is shown only when the computation returns one.
        if (channel->a == &meter) value = channel->computed.addA(asInput(channel->unitA));
        if (channel->b == &meter) value = channel->computed.addB(asInput(channel->unitB));
        if (value) showChannelValue(*channel, *value);
    }
}

void StudioWindow::showChannelValue(Channel& channel, const ChannelValue& value) {
    const ChannelRecipe& recipe = channel.computed.recipe();
    decoders::TypedReading typed;
    typed.label = recipe.name;
    typed.unit = recipe.unit;
    typed.value = value.value;
    // The reading is marked overload whenever there is no value, so it is not taken as a number
    // downstream.
    typed.overload = !value.value;
    // No value (an input over range or without a number, a divisor of zero): dashes, not a
    // number that would be wrong.
    typed.text = value.value ? formatQuantity(*value.value, std::nullopt, recipe.unit) : "-----";
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(value.t);
    channel.panel->readout()->showReading(typed, at, channel.title);
    PlotReading point;
    point.t = value.t;
    point.key = {recipe.name, recipe.unit};
    point.title = recipe.name;
    point.value = value.value;
    point.overRange = !value.value;
    // Every result goes to the channel's plot store, including ones without a value, marked over
    // range.
    channel.store.append(point);
    m_plot->dataChanged();
    count(channel, recipe.name, recipe.unit, value.value, std::nullopt);
    if (channel.recording.recordsRows()) {
        capture::RecordingProblem problem;
        // The same reading is reused for the CSV row with its display text emptied; the second
        // column is milliseconds since the recording started.
        typed.text.clear();
        const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(value.t));
        if (!channel.recording.addRow(formats::isoTime(time), value.t - channel.recordingStart,
                                      typed, problem)) {
            showProblem(tr("Recording stopped: writing the CSV file failed: %1")
                            .arg(QString::fromStdString(problem.detail)));
            // A failed write closes the recording once the problem has been shown.
            stopRecording(channel);
        }
    }
}

// Live while both its meters are; otherwise as the first of them that is not.
void StudioWindow::updateChannelMark(Channel& channel) {
    ReadoutMark mark = channel.a->panel->readout()->mark();
    // A Scaled channel has no b and takes a's mark alone.
    if (mark == ReadoutMark::Live && channel.b) mark = channel.b->panel->readout()->mark();
    channel.panel->readout()->setMark(mark);
}

// Returns false for a bad index or when the file cannot be opened, with the problem shown. The
// path gets a .csv suffix, its folder is stored under recording/folder, and recordingStart is the
// zero of the elapsed column that showChannelValue writes.
bool StudioWindow::startChannelRecording(std::size_t index, const QString& csvPath) {
    if (index >= m_channels.size()) return false;
    Channel& channel = *m_channels[index];
    const std::string path = withCsvSuffix(csvPath.toStdString());
    if (const auto problem = channel.recording.open({path, {}})) {
        showProblem(tr("Cannot record: %1").arg(QString::fromStdString(problem->detail)));
        return false;
    }
    channel.recordingStart = QDateTime::currentMSecsSinceEpoch();
    const QFileInfo file(QString::fromStdString(path));
    m_settings.setValue("recording/folder", file.absolutePath());
    addEvent(tr("Recording %1 to %2")
                 .arg(QString::fromStdString(channel.computed.recipe().name), file.absoluteFilePath()));
    arrangeMeters();
    return true;
}

void StudioWindow::stopChannelRecording(std::size_t index) {
    if (index < m_channels.size()) stopRecording(*m_channels[index]);
}

// Does nothing if no recording runs. The path and row count are read before closing for the
// saved-recording report, and the layout is redone only while the channel still has a panel.
void StudioWindow::stopRecording(Channel& channel) {
    if (!channel.recording.active()) return;
    const std::string path = channel.recording.csvPath();
    const long rows = channel.recording.rows();
    channel.recording.close();
    reportRecordingSaved(path, rows, nullptr);
    if (channel.panel) arrangeMeters();
}

}  // namespace studio
