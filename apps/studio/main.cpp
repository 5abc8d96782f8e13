// Lodrix Studio: a bench display for the VX meters on the capture cycle.
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QSettings>
#include <cstdio>

#include "apps/cli/cli_style.h"
#include "apps/studio/studio_translation.h"
#include "apps/studio/studio_window.h"
#include "capture/component_decoder_factory.h"
#include "decoders/families.h"
#include "platform/component/component_loader.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Lodrix");
    QApplication::setApplicationName("Lodrix Studio");
    QApplication::setApplicationVersion(LODRIX_VERSION);
    QApplication::setDesktopFileName("lodrix-studio");
    QApplication::setWindowIcon(QIcon::fromTheme("lodrix-studio"));
    // The interface follows the user's locale (LC_ALL, LC_MESSAGES, LANG).
    studio::installTranslation(app, QLocale::system());

    QCommandLineParser parser;
    parser.setApplicationDescription("Lodrix Studio: big digits, a live plot, statistics and "
                                     "recording for the VX meters");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port("port", "Use Com port number N (1 to 16).", "N");
    const QCommandLineOption device("device", "Use the serial device PATH.", "PATH");
    const QCommandLineOption meter(
        "meter", QString::fromStdString("The meter: " + cli::meterChoices() + "."), "FAMILY");
    const QCommandLineOption start("start", "Start capturing at once.");
    parser.addOptions({port, device, meter, start});
    parser.process(app);

    if (parser.isSet(port) && parser.isSet(device)) {
        std::fprintf(stderr, "lodrix-studio: --port and --device do not go together\n");
        return 2;
    }

    QSettings settings;
    capture::Connection connection = studio::loadConnection(settings);
    bool changed = false;
    if (parser.isSet(port)) {
        bool ok = false;
        const int n = parser.value(port).toInt(&ok);
        if (!ok || !serial::PortMap::isValidPort(n)) {
            std::fprintf(stderr, "lodrix-studio: --port \"%s\" is not 1 to 16\n",
                         qPrintable(parser.value(port)));
            return 2;
        }
        connection.port = n;
        connection.device.clear();
        changed = true;
    }
    if (parser.isSet(device)) {
        connection.device = parser.value(device).toStdString();
        changed = true;
    }
    if (parser.isSet(meter)) {
        const decoders::MeterFamilyRow* family =
            decoders::findMeterFamily(parser.value(meter).toStdString());
        if (!family) {
            std::fprintf(stderr, "lodrix-studio: --meter \"%s\" is not %s\n",
                         qPrintable(parser.value(meter)), decoders::meterFamilyKeys().c_str());
            return 2;
        }
        connection.decoderClass = std::string(family->className);
        changed = true;
    }

    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    studio::StudioWindow window(decoders, settings);
    // Options on the command line are for this run; the saved connection stays as it is.
    if (changed) window.setConnection(connection, studio::StudioWindow::Remember::No);
    window.show();
    if (parser.isSet(start)) window.start();
    return app.exec();
}
