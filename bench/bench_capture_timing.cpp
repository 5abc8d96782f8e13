// Timing of the capture cycle over a real pseudo-terminal, against the figures it is meant to
// keep: 70 ms from start to the first request, 4000 ms between requests to a silent meter, and
// the gap from a reply to the next request (650 ms for a capacitance line in the E+6 range,
// 1500 ms for an AC+DC line, 200 ms otherwise). This tool plays the meter.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "capture_cycle.h"
#include "port_map.h"
#include "pty_pair.h"
#include "scripted_decoders.h"
#include "scripted_meter.h"
#include "serial_comm_port.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figure {
    const char* what;
    double expected;
    std::vector<double> measured;
};

void report(const Figure& f) {
    double sum = 0, worst = 0;
    for (double m : f.measured) {
        sum += m;
        worst = std::max(worst, std::abs(m - f.expected));
    }
    const double mean = f.measured.empty() ? 0 : sum / static_cast<double>(f.measured.size());
    std::printf("%-38s %8.0f %10.1f %+9.1f %10.1f %4zu\n", f.what, f.expected, mean,
                mean - f.expected, worst, f.measured.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;

    serial_testing::PtyPair pty;
    const std::string portsDir =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/lodrix-timing-" +
        std::to_string(::getpid());
    std::filesystem::create_directories(portsDir);
    std::filesystem::create_symlink(pty.slavePath(), portsDir + "/com1");

    serial::SerialCommPort port{serial::PortMap(portsDir)};
    lodrix::test::CoreDecoderFactory decoders;
    lodrix::CaptureCycle cycle(port, decoders);
    cycle.load();

    Figure first{"start to first request", 70, {}};
    Figure silent{"start to 2nd, 2nd to 3rd, silent meter", 4000, {}};
    Figure rows[] = {
        {"reply to request, CAP E+6 (row 1)", 650, {}},
        {"reply to request, &VV (row 5)", 1500, {}},
        {"reply to request, other (row 6)", 200, {}},
    };
    using lodrix::test::ScriptedMeter;
    const ScriptedMeter::Bytes replies[] = {
        ScriptedMeter::reply(0, 8, " 0.12345E-1"),  // capacitance, range code 6
        ScriptedMeter::reply(0, 7, " 1.23456E+0"),  // AC+DC voltage
        ScriptedMeter::reply(0, 6, " 1.23456E+0"),  // DC voltage
    };

    std::atomic<Clock::time_point> started{};
    std::thread meter([&] {
        ScriptedMeter meterSide(pty);
        auto nextRequest = [&] { return meterSide.awaitRequest(10s).value_or(Clock::now()); };
        Clock::time_point last = nextRequest();
        first.measured.push_back(ms(last - started.load()));
        // The time-out timer runs from the start, not from the first request.
        last = started.load();
        for (int i = 0; i < 2; ++i) {
            const auto t = nextRequest();
            silent.measured.push_back(ms(t - last));
            last = t;
        }
        for (int r = 0; r < repeats; ++r) {
            for (std::size_t row = 0; row < std::size(rows); ++row) {
                meterSide.send({replies[row]});
                const auto sent = Clock::now();
                rows[row].measured.push_back(ms(nextRequest() - sent));
            }
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });

    QTimer::singleShot(0, [&] {
        started = Clock::now();
        cycle.toggle();
    });
    app.exec();
    meter.join();
    cycle.unload();
    std::filesystem::remove_all(portsDir);

    std::printf("%-38s %8s %10s %9s %10s %4s\n", "figure (ms)", "target", "mean", "off by",
                "worst off", "n");
    report(first);
    report(silent);
    for (const auto& row : rows) report(row);
    return 0;
}
