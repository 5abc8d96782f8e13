// Lodrix: shows the readings of a VX-90 meter on a serial port, line by line.
#include <QApplication>

#include "apps/lodrix/frm_lodrix.h"
#include "capture/capture_cycle.h"
#include "capture/component_decoder_factory.h"
#include "platform/component/component_loader.h"
#include "platform/serial/system_serial_port.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lodrix");
    QApplication::setApplicationVersion("1.00");

    serial::SystemSerialPort port;
    component::ComponentLoader loader;
    capture::ComponentDecoderFactory decoders(loader);
    capture::CaptureCycle cycle(port, decoders);
    lodrix::FrmLodrix window(cycle);
    window.show();
    return app.exec();
}
