// Lodrix: shows the readings of a VX-90 meter on a serial port, line by line.
#include <QApplication>

#include "capture_cycle.h"
#include "component_decoder_factory.h"
#include "frm_lodrix.h"
#include "system_serial_port.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lodrix");
    QApplication::setApplicationVersion("1.00");

    serial::SystemSerialPort port;
    lodrix::ComponentDecoderFactory decoders;
    lodrix::CaptureCycle cycle(port, decoders);
    lodrix::FrmLodrix window(cycle);
    window.show();
    return app.exec();
}
