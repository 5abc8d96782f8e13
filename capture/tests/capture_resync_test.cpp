// Over a real pseudo-terminal: a stray byte on the line costs at most the frame it touched.
#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <thread>

#include "capture/capture_cycle.h"
#include "platform/serial/port_map.h"
#include "platform/serial/system_serial_port.h"
#include "tests/support/event_wait.h"
#include "tests/support/files.h"
#include "tests/support/meter_frames.h"
#include "tests/support/qt_print.h"
#include "tests/support/scripted_decoders.h"
#include "tests/support/scripted_meter.h"

namespace capture {
namespace {

using namespace std::chrono_literals;
using support::ScriptedMeter;

TEST(CaptureResync, StrayByteCostsAtMostOneFrame) {
    support::PtyPair pty;
    support::TempDir ports;
    std::filesystem::create_symlink(pty.slavePath(), ports.path() + "/com1");
    serial::SystemSerialPort port{serial::PortMap(ports.path())};
    support::CoreDecoderFactory decoders;
    CaptureCycle cycle(port, decoders);
    QStringList results;
    QObject::connect(&cycle, &CaptureCycle::frameDecoded, &cycle,
                     [&](const QByteArray&, const QString& result) { results << result; });
    cycle.load();

    const char* displays[] = {" 1.00000E+0", " 2.00000E+0", " 3.00000E+0", " 4.00000E+0"};
    std::thread meter([&] {
        ScriptedMeter m(pty);
        for (int i = 0; i < 4; ++i) {
            if (!m.awaitRequest(6s)) return;
            const auto frame = support::reply(0, 6, displays[i]);
            if (i == 0) {
                // A stray byte, then the reply, whose last byte comes late: the reader takes
                // 14 + 8 bytes and the last one is left waiting.
                ScriptedMeter::Bytes first = {0xAA};
                first.insert(first.end(), frame.begin(), frame.end() - 1);
                m.send({first, {frame.back()}}, 100ms);
            } else {
                m.send({frame});
            }
        }
    });
    cycle.toggle();
    const bool three = support::waitUntil([&] { return results.size() >= 3; }, 10s);
    cycle.unload();
    meter.join();
    ASSERT_TRUE(three) << "results: " << results.join(" | ").toStdString();

    // The first 14 bytes start with the stray byte: plainly no reply, dropped unread by the
    // decoder; the late last byte goes before the next request.
    ASSERT_EQ(results,
              QStringList({"DCV, 2.00000E+0\r\n", "DCV, 3.00000E+0\r\n", "DCV, 4.00000E+0\r\n"}));
    ASSERT_EQ(cycle.health().badFrames, 1);
    ASSERT_EQ(cycle.health().discardedBytes, 1);
}

}  // namespace
}  // namespace capture
