// fleet_feed: feeds numbered readings to a FleetOutput at a given rate, as lodrix-log would, for
// the tests and the benchmark. Reading i has the value i, so a subscriber can check the order.
//
//   fleet_feed --mqtt URL [--meter ID] [--count N] [--rate PER_SECOND] [--queue N]
//              [--ca FILE] [--credentials FILE] [--homeassistant] [--units-every N]
//              [--shutdown-wait MS]
//
// Ends after N readings (0: only on SIGTERM/SIGINT) with a normal shutdown; prints
// "delivered D dropped X queued Q" and exits 0 when every reading was delivered, 1 when not
// (or publishing failed), 2 for bad options, 3 when the broker refused the connection.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fleet/fleet_output.h"

namespace {

std::atomic<bool> g_stop{false};

decoders::TypedReading numberedReading(long i, bool amps) {
    decoders::TypedReading r;
    r.label = amps ? "DA" : "DCV";
    r.line = r.label + ", " + std::to_string(i) + "E+0\r\n";
    r.quantity = amps ? decoders::Quantity::Current : decoders::Quantity::Voltage;
    r.coupling = decoders::Coupling::Dc;
    r.unit = amps ? "A" : "V";
    r.value = static_cast<double>(i);
    r.text = std::to_string(i) + " " + r.unit + " DC";
    return r;
}

// As lodrix-log stamps its readings: local time, milliseconds, the offset from UTC.
std::string isoStamp(const QDateTime& time) {
    const int offset = time.offsetFromUtc() / 60;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString() + zone;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fleet::FleetOptions options;
    options.meterId = "feed";
    long count = 10;
    double rate = 10;
    long unitsEvery = 0;
    long shutdownWaitMs = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fleet_feed: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--mqtt") options.mqttUrl = value();
        else if (arg == "--meter") options.meterId = value();
        else if (arg == "--count") count = std::stol(value());
        else if (arg == "--rate") rate = std::stod(value());
        else if (arg == "--queue") options.queueLimit = std::stoul(value());
        else if (arg == "--ca") options.caFile = value();
        else if (arg == "--credentials") options.credentialsFile = value();
        else if (arg == "--homeassistant") options.homeAssistant = true;
        else if (arg == "--units-every") unitsEvery = std::stol(value());
        else if (arg == "--shutdown-wait") shutdownWaitMs = std::stol(value());
        else {
            std::fprintf(stderr, "fleet_feed: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    std::string error;
    auto output = fleet::FleetOutput::create(options, error);
    if (!output) {
        std::fprintf(stderr, "fleet_feed: %s\n", error.c_str());
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = true; });
    std::signal(SIGINT, [](int) { g_stop = true; });

    bool refused = false;
    const auto say = [](const QString& m) {
        std::fprintf(stderr, "fleet_feed: %s\n", m.toUtf8().constData());
        std::fflush(stderr);
    };
    QObject::connect(output.get(), &fleet::FleetOutput::connected, say);
    QObject::connect(output.get(), &fleet::FleetOutput::problem, say);
    QObject::connect(output.get(), &fleet::FleetOutput::refused, [&](const QString& m) {
        say(m);
        refused = true;
        g_stop = true;
    });
    QObject::connect(output.get(), &fleet::FleetOutput::failed, [&](const QString& m) {
        say(m);
        g_stop = true;
    });
    QObject::connect(output.get(), &fleet::FleetOutput::readingsDropped,
                     [&](qint64, qint64, const QString& m) { say(m); });

    const QDateTime start = QDateTime::currentDateTime();
    long sent = 0;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    const auto intervalUs = static_cast<long long>(1e6 / rate);
    feed.setInterval(std::max<long long>(1, intervalUs / 1000));
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (g_stop || (count > 0 && sent >= count)) {
            feed.stop();
            app.quit();
            return;
        }
        // Catch up with the rate when the timer fires late.
        const long due = static_cast<long>(clock.nsecsElapsed() / 1000 / std::max(1LL, intervalUs)) + 1;
        while (sent < due && (count == 0 || sent < count)) {
            const QDateTime now = QDateTime::currentDateTime();
            const formats::ReadingStamp stamp{
                isoStamp(now),
                std::chrono::system_clock::time_point(
                    std::chrono::milliseconds(now.toMSecsSinceEpoch())),
                std::chrono::milliseconds(start.msecsTo(now))};
            const bool amps = unitsEvery > 0 && (sent / unitsEvery) % 2 == 1;
            output->publishReading(stamp, numberedReading(sent, amps));
            ++sent;
        }
    });
    feed.start();
    app.exec();
    const bool complete = output->shutdown(std::chrono::milliseconds(shutdownWaitMs));
    QCoreApplication::processEvents();  // the signals the network thread sent before it ended
    const auto stats = output->stats();
    std::printf("sent %ld delivered %zu dropped %zu queued %zu\n", sent, stats.delivered,
                stats.dropped, stats.queued);
    if (refused) return 3;
    return complete ? 0 : 1;
}
