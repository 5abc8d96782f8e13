#pragma once

#include <QMainWindow>
#include <functional>

#include "capture_cycle.h"
#include "reading_view.h"

class QAction;
class QMenu;

namespace serial {
class CommPortInterface;
}

namespace lodrix {

// The capture window: a text box of reading lines and the menus that start and stop capture
// and choose the port. It only wires events to the capture cycle.
class FrmLodrix : public QMainWindow {
    Q_OBJECT

public:
    // Shows a warning box: parent, title, text.
    using WarningBox = std::function<void(QWidget*, const QString&, const QString&)>;

    static constexpr const char* kTitle = "Lodrix";  // title of its message boxes
    // Lines kept in the text box; the oldest go first beyond that. A kept line costs about
    // 0.7 KiB, so this bounds the box near 75 MB: hours of readings at the fastest pacing.
    static constexpr int kTextBoxCapacity = 100000;

    FrmLodrix(serial::CommPortInterface& port, CaptureCycle& cycle, WarningBox warningBox = {},
              QWidget* parent = nullptr);

    ReadingView* txtDisp = nullptr;
    QMenu* mnuStartStop = nullptr;
    QAction* mnuStart = nullptr;
    QAction* mnuStop = nullptr;
    QMenu* mnuPort = nullptr;
    QAction* mnuProperties = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void showState(CaptureState state);
    void showProperties();
    void showWarning(const QString& message);

    serial::CommPortInterface& m_port;
    CaptureCycle& m_cycle;
    WarningBox m_warningBox;
};

}  // namespace lodrix
