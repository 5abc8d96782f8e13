// lodrix-log: headless capture from the meter, with time stamps, a CSV file, a link journal,
// port discovery and the link health.
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/lodrix_log/log_options.h"
#include "apps/lodrix_log/log_run.h"
#include "apps/lodrix_log/log_texts.h"
#include "apps/wording/messages.h"
#include "capture/component_decoder_factory.h"
#include "capture/port_listing.h"
#include "capture/probe.h"
#include "platform/component/component_loader.h"

using lodrix_log::LogOptions;
using lodrix_log::LogRun;

namespace {

// The exit code after everything went to standard output: a failed write is reported.
int checkedOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "lodrix-log: standard output: %s\n", std::strerror(errno));
    return LogRun::kExitFailure;
}

// Asks each device in turn, printing each answer as it comes.
int probe(const LogOptions& options) {
    std::vector<std::string> devices = options.probeDevices;
    if (devices.empty()) {
        for (const auto& listed : capture::systemDevices()) devices.push_back(listed.device);
    }
    if (devices.empty()) std::fputs("no serial devices to probe\n", stdout);
    bool meterFound = false;
    for (const std::string& device : devices) {
        capture::Probe probe(device);
        QEventLoop loop;
        QObject::connect(&probe, &capture::Probe::finished, &loop, &QEventLoop::quit);
        probe.start();
        if (!probe.done()) loop.exec();
        const capture::ProbeResult& result = probe.result();
        using Answer = capture::ProbeResult::Answer;
        meterFound |= result.answer == Answer::Short || result.answer == Answer::Long;
        std::printf("%s\n", wording::probeResult(result).toStdString().c_str());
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
