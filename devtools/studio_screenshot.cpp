// Developer tool: a picture of Lodrix Studio capturing from meter-sim, for the README.
//   xvfb-run -a -s "-screen 0 1280x900x24" build/bin/studio_screenshot docs/lodrix-studio.png
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "apps/studio/plot_view.h"
#include "apps/studio/studio_window.h"
#include "capture/component_decoder_factory.h"
#include "platform/component/component_loader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: studio_screenshot OUTPUT.png\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lodrix Studio");

    if (QProcess::execute(COMPONENT_REGISTER, {TERVIN2_LIBRARY}) != 0) return 1;
    QProcess sim;
    sim.start(METER_SIM, {"--link", "com1"});
    if (!sim.waitForReadyRead(5000)) return 1;

    QSettings settings(home.path() + "/studio.ini", QSettings::IniFormat);
    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    studio::StudioWindow window(decoders, settings);
    window.setConnection(capture::Connection{});  // Com1, a VX-90
    window.resize(960, 680);
    window.show();
    window.start();

    int status = 1;
    // Long enough for the tour to pass a few functions; the plot shows the current one.
    QTimer::singleShot(std::chrono::seconds(14), [&] {
        window.plot()->refresh();  // the plot up to the reading shown, not a redraw behind
        QApplication::processEvents();
        const QRect area = window.frameGeometry();
        const QPixmap shot =
            window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        status = shot.save(argv[1]) ? 0 : 1;
        window.close();
    });
    app.exec();
    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}
