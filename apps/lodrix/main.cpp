// Lodrix: shows the readings of a VX-90 meter on a serial port, line by line.
#include <QApplication>

#include "apps/lodrix/frm_lodrix.h"
#include "capture/component_decoder_factory.h"
#include "capture/session.h"
#include "platform/component/component_loader.h"

int main(int argc, char** argv) {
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
