// The text box of the capture window over a long capture: the cost of one append and the
// memory per kept line, up to 1,000,000 lines, unbounded and at the window's capacity.
// Run offscreen, one process a capacity so that memory figures do not mix:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_reading_view [lines] [capacity, 0 = unbounded]
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <string>

#include "apps/lodrix/frm_lodrix.h"
#include "apps/lodrix/reading_view.h"
#include "tests/support/resident_memory.h"

namespace {

void run(const char* name, int capacity, int lines) {
    lodrix::ReadingView view(capacity);
    view.resize(216, 149);
    view.show();
    QApplication::processEvents();
    const long startKiB = support::residentKiB();
    const int checkpoints[] = {1000, 10000, 100000, 200000, 500000, 1000000};
    std::printf("%s (capacity %d lines)\n", name, capacity);
    std::printf("%10s %14s %14s %12s\n", "lines", "us/append", "kept lines", "bytes/line");
    const QString line = QStringLiteral("DCV, 1.23456E+0\r\n");
    QElapsedTimer timer;
    int done = 0;
    for (int checkpoint : checkpoints) {
        if (checkpoint > lines) break;
        const int window = std::min(1000, checkpoint - done);
        while (done < checkpoint - window) {
            view.appendReading(line);
            ++done;
        }
        timer.start();
        for (int i = 0; i < window; ++i) view.appendReading(line);
        const double usPerAppend = static_cast<double>(timer.nsecsElapsed()) / 1000.0 / window;
        done = checkpoint;
        QApplication::processEvents();
        const int kept = view.blockCount() - 1;
        const double perLine =
            static_cast<double>(support::residentKiB() - startKiB) * 1024.0 / kept;
        std::printf("%10d %14.2f %14d %12.0f\n", checkpoint, usPerAppend, kept, perLine);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int capacity = argc > 2 ? std::atoi(argv[2]) : lodrix::FrmLodrix::kTextBoxCapacity;
    run(capacity == 0 ? "unbounded text box" : "text box", capacity, lines);
    return 0;
}
