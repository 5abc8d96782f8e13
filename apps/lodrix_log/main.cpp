// lodrix-log: headless capture from the meter, with time stamps, a CSV file, a link journal,
// port discovery and the link health.
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/cli/cli_style.h"
#include "apps/lodrix_log/log_options.h"
#include "apps/lodrix_log/log_run.h"
#include "apps/lodrix_log/log_texts.h"
#include "apps/wording/messages.h"
#include "capture/component_decoder_factory.h"
#include "capture/port_listing.h"
#include "capture/probe.h"
#include "platform/component/component_loader.h"
#include "platform/serial/port_map.h"

using lodrix_log::LogOptions;
using lodrix_log::LogRun;

namespace {

// The exit code after everything went to standard output: a failed write is reported.
int checkedOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "lodrix-log: standard output: %s\n", std::strerror(errno));
    return LogRun::kExitFailure;
}

// What --probe asks: each port named (a port number or name as --port takes it, or a device
// path), or by default each ComN link and then each listed device that no link leads to.
struct ProbeTarget {
    std::string device;
    std::string label;  // "Com3 -> " for a port, else empty
};

std::vector<ProbeTarget> probeTargets(const LogOptions& options) {
    const serial::PortMap ports;
    std::vector<ProbeTarget> targets;
    for (const std::string& named : options.probeDevices) {
        if (const auto port = cli::parsePort(named)) {
            targets.push_back({ports.resolve(*port).device.string(),
                               serial::PortMap::portLabel(*port) + " -> "});
        } else {
            targets.push_back({named, ""});
        }
    }
    if (!options.probeDevices.empty()) return targets;
    for (const capture::PortLink& link : capture::portLinks(ports)) {
        targets.push_back({link.target, serial::PortMap::portLabel(link.port) + " -> "});
    }
    for (const auto& listed : capture::systemDevices()) {
        const bool linked = std::any_of(targets.begin(), targets.end(), [&](const auto& target) {
            return target.device == listed.device;
        });
        if (!linked) targets.push_back({listed.device, ""});
    }
    return targets;
}

// Asks each device in turn, printing each answer as it comes; a device that several links
// lead to is asked once.
int probe(const LogOptions& options) {
    const std::vector<ProbeTarget> targets = probeTargets(options);
    if (targets.empty()) std::fputs("no serial devices or ComN links to probe\n", stdout);
    bool meterFound = false;
    std::vector<std::string> asked;
    for (const ProbeTarget& target : targets) {
        if (std::find(asked.begin(), asked.end(), target.device) != asked.end()) continue;
        asked.push_back(target.device);
        capture::Probe probe(target.device);
        QEventLoop loop;
        QObject::connect(&probe, &capture::Probe::finished, &loop, &QEventLoop::quit);
        probe.start();
        if (!probe.done()) loop.exec();
        const capture::ProbeResult& result = probe.result();
        using Answer = capture::ProbeResult::Answer;
        meterFound |= result.answer == Answer::Short || result.answer == Answer::Long;
        std::printf("%s%s\n", target.label.c_str(),
                    wording::probeResult(result).toStdString().c_str());
        std::fflush(stdout);
    }
    return checkedOutput(meterFound ? LogRun::kExitOk : LogRun::kExitFailure);
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output is a write error to handle, not a reason to die unsynced.
    ::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    QCoreApplication app(argc, argv);
    LogOptions::Exit exit;
    const auto options = LogOptions::parse(args, exit);
    if (!options) {
        std::fputs(exit.text.c_str(), exit.toStandardError ? stderr : stdout);
        return exit.code;
    }
    switch (options->mode) {
        case LogOptions::Mode::List:
            std::fputs(lodrix_log::listingText(capture::systemDevices(),
                                               capture::portLinks(serial::PortMap()))
                           .c_str(),
                       stdout);
            return checkedOutput(LogRun::kExitOk);
        case LogOptions::Mode::Probe:
            return probe(*options);
        case LogOptions::Mode::Log:
            break;
    }
    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    LogRun run(*options, decoders);
    QObject::connect(&run, &LogRun::finished, &app, &QCoreApplication::exit);
    if (const auto failed = run.start()) return *failed;
    return app.exec();
}
