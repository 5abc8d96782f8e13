// Request timing of a lodrix-log program, seen from the line: this tool plays the meter on a
// pseudo-terminal, runs the given lodrix-log on it and measures the delay the program adds to
// each figure it is meant to keep (request arrival minus reply written, minus the interval).
// It needs nothing of the program but its command line, so two builds compare directly.
//   bench_log_timing LODRIX_LOG [REPEATS]   (the decoder registered in $XDG_DATA_HOME)
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/meter_protocol.h"
#include "tests/support/process_runner.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scripted_meter.h"
#include "tests/support/timing_figures.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using support::ScriptedMeter;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figure {
    const char* what;
    double interval;
    std::vector<ScriptedMeter::Bytes> pieces;
    std::vector<double> added;
};

void report(const Figure& f) {
    support::printTimingRow(f.what, f.interval, f.added);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_log_timing LODRIX_LOG [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
    support::PtyPair pty;
    ScriptedMeter meter(pty);

    const auto dcv = ScriptedMeter::reply(0, 6, " 1.23456E+0");
    Figure first{"program start to first request", 70, {}, {}};
    Figure silent{"repeat to a silent meter", 4000, {}, {}};
    Figure rows[] = {
        {"22-byte reply (200 ms)", 200, {dcv}, {}},
        {"14-byte reply (200 ms)", 200, {protocol::toShortForm(dcv)}, {}},
        {"reply split 14 + 8 (200 ms)",
         200,
         {{dcv.begin(), dcv.begin() + 14}, {dcv.begin() + 14, dcv.end()}},
         {}},
    };

    const Clock::time_point started = Clock::now();
    support::ProcessSetup quiet;
    quiet.outputFile = quiet.errorFile = "/dev/null";
    support::BackgroundProcess program({argv[1], "--device", pty.slavePath(), "--quiet"}, quiet);
    auto nextRequest = [&] { return meter.awaitRequest(10s).value_or(Clock::now()); };
    // The first request comes 70 ms after the port opened; from outside only the program's
    // start is seen, so this figure holds its start-up too.
    const auto firstRequest = meter.awaitRequest(10s);
    if (!firstRequest) {
        std::fprintf(stderr, "bench_log_timing: %s sent no request (is the decoder registered "
                             "in $XDG_DATA_HOME?)\n", argv[1]);
        return 1;
    }
    first.added.push_back(ms(*firstRequest - started) - first.interval);
    // The time-out timer runs from the open, which this tool does not see: the repeats are
    // measured from one to the next.
    Clock::time_point last = nextRequest();
    for (int i = 0; i < 3; ++i) {
        const auto t = nextRequest();
        silent.added.push_back(ms(t - last) - silent.interval);
        last = t;
    }
    for (int r = 0; r < repeats; ++r) {
        for (Figure& row : rows) {
            meter.send(row.pieces, 3ms);
            const auto sent = Clock::now();
            row.added.push_back(ms(nextRequest() - sent) - row.interval);
        }
    }
    program.signal(SIGTERM);
    program.waitExit();

    std::printf("delay the program adds, in ms (%s)\n", argv[1]);
    support::printTimingHeader();
    report(first);
    report(silent);
    for (const auto& row : rows) report(row);
    return 0;
}
