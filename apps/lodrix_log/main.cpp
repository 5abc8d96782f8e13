// lodrix-log: headless capture from the meter, with time stamps, a CSV file, a link journal,
// port discovery and the link health.
#include <signal.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/lodrix_log/log_options.h"
#include "apps/lodrix_log/log_session.h"
#include "capture/component_decoder_factory.h"
#include "capture/meter_probe.h"
#include "capture/port_listing.h"
#include "platform/component/component_loader.h"

using lodrix_log::LogOptions;
using lodrix_log::LogSession;

namespace {

// The exit code after everything went to standard output: a failed write is reported.
int checkedOutput(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "lodrix-log: standard output: %s\n", std::strerror(errno));
    return LogSession::kExitFailure;
}

int probe(const LogOptions& options) {
    std::vector<std::string> devices = options.probeDevices;
    if (devices.empty()) {
        for (const auto& listed : capture::PortListing::systemDevices())
            devices.push_back(listed.device);
    }
    if (devices.empty()) std::fputs("no serial devices to probe\n", stdout);
    bool meterFound = false;
    for (const std::string& device : devices) {
        const auto result = capture::MeterProbe::probe(device);
        using Answer = capture::MeterProbe::Answer;
        meterFound |= result.answer == Answer::Short || result.answer == Answer::Long;
        std::printf("%s\n", capture::MeterProbe::describe(device, result).c_str());
        std::fflush(stdout);
    }
    return checkedOutput(meterFound ? LogSession::kExitOk : LogSession::kExitFailure);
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
            std::fputs(
                capture::PortListing::format(capture::PortListing::systemDevices(),
                                                capture::PortListing::links(serial::PortMap()))
                    .c_str(),
                stdout);
            return checkedOutput(LogSession::kExitOk);
        case LogOptions::Mode::Probe:
            return probe(*options);
        case LogOptions::Mode::Log:
            break;
    }
    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    LogSession session(*options, decoders);
    QObject::connect(&session, &LogSession::finished, &app, &QCoreApplication::exit);
    if (const auto failed = session.start()) return *failed;
    return app.exec();
}
