#pragma once

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "apps/studio/core/computed_channel.h"
#include "apps/studio/core/limits.h"
#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/reading_stats.h"
#include "capture/recording.h"
#include "capture/session.h"
#include "decoders/reading/typed_reading.h"

namespace studio {

class MeterPanel;
class StatsView;

// The reading that REL shows the following ones of its function relative to.
struct RelativeReference {
    std::string label;
    std::string unit;
    double value = 0.0;
    QString text;  // as the meter showed it: "12.345 mV"
};

// What a meter and a computed channel have alike in the window: the readings plotted, the
// statistics and the table that shows them, the panel, the colour, whether it is plotted.
struct Shown {
    PlotStore store;
    StatsBook stats;
    bool statsDirty = false;     // the statistics changed since shown
    bool plotted = true;         // drawn on the plot
    std::size_t colour = 0;      // its place in the meter colours
    MeterPanel* panel = nullptr;
    StatsView* statsTable = nullptr;
};

// One meter in Studio's window: its capture session and what the window keeps of it (its
// name, REL, limits, beside what it shows). The window owns it and presents its session's
// events.
struct Meter : Shown {
    std::unique_ptr<capture::Session> session;
    QString name;                // given by the user; empty: the model and the port
    decoders::TypedReading lastReading;
    std::optional<std::int64_t> captureStart;  // ms since the epoch
    std::optional<RelativeReference> reference;
    // Limits per function; outside them the bell (when asked for) and the command (when one
    // is given: program and arguments), once each time a reading leaves them.
    LimitWatch limits;
    bool bell = false;
    QStringList alarmCommand;
    QPointer<QProcess> alarmRun;  // the command while it runs
    QString silenceText;         // what to check, while it does not answer
};

// A channel computed from the readings of one or two meters (a product, a ratio, one meter
// scaled and offset), shown, plotted, counted and recorded like a meter.
struct Channel : Shown {
    explicit Channel(ChannelRecipe recipe) : computed(std::move(recipe)) {}
    ComputedChannel computed;
    Meter* a = nullptr;
    Meter* b = nullptr;  // none when scaled
    // The unit each input gave first: a reading in another (the meter was switched to
    // another function) gives no value rather than a wrong one.
    std::string unitA;
    std::string unitB;
    QString title;  // "input power = VX-90 on Com1 × load"
    capture::Recording recording;
    std::int64_t recordingStart = 0;  // ms since the epoch
};

}  // namespace studio
