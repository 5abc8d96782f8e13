// Lodrix Studio: a bench display for the VX meters on the capture cycle.
#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <optional>
#include <string>
#include <variant>

#include "apps/cli/cli_style.h"
#include "apps/studio/studio_translation.h"
#include "apps/studio/studio_window.h"
#include "capture/component_decoder_factory.h"
#include "decoders/families.h"
#include "platform/component/component_loader.h"

namespace {

// What the command line asks for this run; nothing set leaves the saved connection alone.
struct StudioOptions {
    std::optional<int> port;
    std::string device;
    const decoders::MeterFamilyRow* family = nullptr;
    bool start = false;
};

// The options, or the exit code when the program is to end at once (--help, --version, a
// bad command line). Read before any window or display is needed.
std::variant<StudioOptions, int> parseOptions(int argc, char** argv) {
    constexpr const char* kProgram = "lodrix-studio";
    std::string port, device, meter;
    StudioOptions options;
    CLI::App app(
        "Lodrix Studio: big digits, a live plot, statistics and recording for the VX "
        "meters.",
        kProgram);
    app.add_option("--port", port,
                   "use Com port number N (1 to 16, or com1 to com16); not with "
                   "--device")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& value) {
                return cli::parsePort(value) ? std::string() : "\"" + value + "\" is not 1 to 16";
            },
            ""));
    app.add_option("--device", device, "use the serial device PATH; not with --port")
        ->type_name("PATH");
    app.add_option("--meter", meter, "the meter: " + cli::meterChoices())
        ->type_name("FAMILY")
        ->check(CLI::Validator(
            [](std::string& value) {
                return decoders::findMeterFamily(value)
                           ? std::string()
                           : "\"" + value + "\" is not " + decoders::meterFamilyKeys();
            },
            ""));
    app.add_flag("--start", options.start, "start capturing at once");
    app.footer(
        "Options given here are for this run; the saved connection stays as it is.\n"
        "Exit codes: 0 the window was closed (or --help, --version), 2 bad command line.");
    if (const auto code = cli::parseCommandLine(app, argc, argv)) return *code;
    if (!port.empty() && !device.empty()) {
        return cli::reportBadCommandLine(kProgram, "--port and --device do not go together");
    }
    if (!port.empty()) options.port = cli::parsePort(port);
    options.device = device;
    if (!meter.empty()) options.family = decoders::findMeterFamily(meter);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = parseOptions(argc, argv);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    const StudioOptions& options = std::get<StudioOptions>(parsed);

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Lodrix");
    QApplication::setApplicationName("Lodrix Studio");
    QApplication::setApplicationVersion(LODRIX_VERSION);
    QApplication::setDesktopFileName("lodrix-studio");
    QApplication::setWindowIcon(QIcon::fromTheme("lodrix-studio"));
    // The interface follows the user's locale (LC_ALL, LC_MESSAGES, LANG).
    studio::installTranslation(app, QLocale::system());

    QSettings settings;
    capture::Connection connection = studio::loadConnection(settings);
    bool changed = false;
    if (options.port) {
        connection.port = *options.port;
        connection.device.clear();
        changed = true;
    }
    if (!options.device.empty()) {
        connection.device = options.device;
        changed = true;
    }
    if (options.family) {
        connection.decoderClass = std::string(options.family->className);
        changed = true;
    }

    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    studio::StudioWindow window(decoders, settings);
    // Options on the command line are for this run; the saved connection stays as it is.
    if (changed) window.setConnection(connection, studio::StudioWindow::Remember::No);
    window.show();
    if (options.start) window.start();
    return app.exec();
}
