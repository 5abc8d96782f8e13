// Lodrix: shows the readings of a VX-90 meter on a serial port, line by line.
#include <QApplication>

#include "apps/cli/cli_style.h"
#include "apps/lodrix/frm_lodrix.h"
#include "capture/component_decoder_factory.h"
#include "capture/session.h"
#include "platform/component/component_loader.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed; no options start the window as ever.
    CLI::App options("Lodrix: shows the readings of a VX-90 meter on a serial port, line by "
                     "line. The window starts on Com1; its menus choose the port and start and "
                     "stop capturing.",
                     "lodrix");
    options.footer("Exit codes: 0 the window was closed (or --help, --version), 2 bad command "
                   "line.");
    if (const auto code = cli::parseCommandLine(options, argc, argv)) return *code;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Lodrix");
    QApplication::setApplicationVersion("1.00");

    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    const capture::Connection connection;  // Com1 at every start, the VX-90's decoder
    capture::Session session(connection, capture::systemPortFor(connection), decoders,
                             {.reconnect = false});
    lodrix::FrmLodrix window(session);
    window.show();
    return app.exec();
}
