// The limits of the window's meters: set, checked against each reading, and what a reading
// outside them does.
#include "apps/studio/studio_window.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>

#include "apps/studio/core/value_format.h"
#include "apps/studio/meter_panel.h"
#include "formats/reading_csv.h"

namespace studio {
namespace {

// A limit of a reading's function as the meter would show it: "12.0400 V"; empty for none.
QString shownLimit(const std::optional<double>& limit, const decoders::TypedReading& reading) {
    // Turns limit checks of meter readings into text and actions, and lets the user set the limits
    // of the function a meter currently shows. Limits are formatted with the reading's resolution
    // and unit, so they read as the meter shows them. onLimitEntered logs a crossing, beeps if the
    // meter's bell is on and, when an alarm command is set, starts it as a child process with the
    // reading described in LODRIX_ environment variables, never while meter.alarmRun is set.
    // chooseLimits opens the chooser with the current settings, and setLimits validates and stores
    // the result under the last reading's label and unit.
    return limit ? QString::fromStdString(formatQuantity(*limit, reading.resolution, reading.unit))
                 : QString();
}

}  // namespace

// BELOW or ABOVE with the shown limit, OVER RANGE without one, and an empty string for Inside.
QString StudioWindow::alarmWord(const LimitCheck& check,
                                const decoders::TypedReading& reading) const {
    const QString limit = shownLimit(check.limit, reading);
    switch (check.kind) {
        case LimitKind::Below: return tr("BELOW %1").arg(limit);
        case LimitKind::Above: return tr("ABOVE %1").arg(limit);
        case LimitKind::OverRange: return tr("OVER RANGE");
        case LimitKind::Inside: break;
    }
    return {};
}

void StudioWindow::onLimitEntered(Meter& meter, const capture::Reading& reading,
                                  const LimitCheck& check) {
    const decoders::TypedReading& typed = reading.typed;
    // The reading's display text, or its raw line when there is no text.
    const QString value = QString::fromStdString(typed.text.empty() ? typed.line : typed.text);
    const QString limit = shownLimit(check.limit, typed);
    QString text;
    switch (check.kind) {
        case LimitKind::Below: text = tr("%1 is below the low limit %2").arg(value, limit); break;
        case LimitKind::Above: text = tr("%1 is above the high limit %2").arg(value, limit); break;
        // Any kind other than Below and Above gets the over-range wording, naming no limit.
        default: text = tr("%1: over range, outside the limits").arg(value); break;
    }
    addEvent(text, &meter);
    if (meter.bell) QApplication::beep();
    // Without a command, the event and the bell are all a crossing does.
    if (meter.alarmCommand.isEmpty()) return;
    // One run at a time: a command still running is not started again.
    if (meter.alarmRun) {
        addEvent(tr("The limit command is still running; not started again"), &meter);
        return;
    }
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                reading.time.time_since_epoch())
                                .count();
    // The command gets the app's environment plus the reading: LODRIX_VALUE is empty for an
    // overload or a reading without a number, LODRIX_LIMIT is empty when the check has no limit,
    // and LODRIX_OUTSIDE is below, above or over range.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto kindName = [&] {
        switch (check.kind) {
            case LimitKind::Below: return "below";
            case LimitKind::Above: return "above";
            default: return "over range";
        }
    };
    environment.insert("LODRIX_METER", meterName(meter));
    environment.insert("LODRIX_PORT", describeConnection(meter.session->connection()));
    environment.insert("LODRIX_TIME", QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs));
    environment.insert("LODRIX_FUNCTION", QString::fromStdString(typed.label));
    environment.insert("LODRIX_VALUE", typed.value && !typed.overload
                                           ? QString::fromStdString(formats::csvNumber(*typed.value))
                                           : QString());
    environment.insert("LODRIX_UNIT", QString::fromStdString(typed.unit));
    environment.insert("LODRIX_TEXT", value);
    environment.insert("LODRIX_LIMIT", check.limit ? QString::fromStdString(formats::csvNumber(*check.limit))
                                                   : QString());
    environment.insert("LODRIX_OUTSIDE", QString::fromLatin1(kindName()));
    // Parented to the window and stored in meter.alarmRun, which the still-running check reads.
    auto* process = new QProcess(this);
    meter.alarmRun = process;
    process->setProcessEnvironment(environment);
    // The first element is the program and the rest its arguments, run without a shell; input and
    // output go to the null device.
    process->setProgram(meter.alarmCommand.front());
    process->setArguments(meter.alarmCommand.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    Meter* m = &meter;
    const QString program = meter.alarmCommand.front();
    // Only a failure to start is reported here, and it frees the process, since a process that
    // never started sends no finished signal; one that did start is freed in the finished handler.
    connect(process, &QProcess::errorOccurred, this, [this, m, process, program](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        showProblem(tr("The limit command %1 could not be started: %2").arg(program, process->errorString()), m);
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, m, process, program](int code, QProcess::ExitStatus status) {
        // A crash or a non-zero exit is logged with the exit code; a clean exit adds nothing.
        if (status != QProcess::NormalExit || code != 0)
            addEvent(tr("The limit command %1 failed (exit status %2)").arg(program).arg(code), m);
        process->deleteLater();
    });
    process->start();
}

// Limits belong to the function of the current meter's last reading, so nothing can be set before
// a first reading. The chooser starts from the stored limits for that label and unit, or empty
// ones, plus the meter's bell and command.
void StudioWindow::chooseLimits() {
    const Meter& meter = current();
    const decoders::TypedReading& last = meter.lastReading;
    if (last.label.empty()) {
        showNews(tr("No reading yet: the limits are set for the function the meter shows"), &meter);
        return;
    }
    if (!m_chooseLimits) return;
    LimitsChoice now;
    now.limits = meter.limits.book().limits({last.label, last.unit}).value_or(Limits{});
    now.bell = meter.bell;
    now.command = meter.alarmCommand;
    const std::optional<LimitsChoice> chosen =
        m_chooseLimits(this, meterName(meter), functionTitle(last), QString::fromStdString(last.unit), now);
    if (chosen) setLimits(*chosen);
}

// Returns false with a message when there is no reading yet or the limits are rejected; bell and
// command change only after the limits are accepted, then everything is saved with the meters and
// logged.
bool StudioWindow::setLimits(const LimitsChoice& choice) {
    Meter& meter = current();
    const decoders::TypedReading& last = meter.lastReading;
    if (last.label.empty()) {
        showNews(tr("No reading yet: the limits are set for the function the meter shows"), &meter);
        return false;
    }
    if (!meter.limits.set({last.label, last.unit}, choice.limits)) {
        showProblem(tr("These limits cannot be set: the low one is above the high one, or one "
                       "is not a number"),
                    &meter);
        return false;
    }
    meter.bell = choice.bell;
    meter.alarmCommand = choice.command;
    saveMeters();
    const auto text = [&](const std::optional<double>& limit) {
        // A side without a limit is logged as "none"; with no limits at all the event says so.
        return limit ? shownLimit(limit, last) : tr("none");
    };
    addEvent(choice.limits.empty()
                 ? tr("No limits for %1").arg(functionTitle(last))
                 : tr("Limits for %1: low %2, high %3")
                       .arg(functionTitle(last), text(choice.limits.low), text(choice.limits.high)),
             &meter);
    return true;
}

}  // namespace studio
