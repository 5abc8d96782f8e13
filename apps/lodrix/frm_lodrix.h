#pragma once

#include <QMainWindow>
#include <functional>

#include "apps/lodrix/reading_view.h"
#include "capture/capture_cycle.h"

class QAction;
class QMenu;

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

    explicit FrmLodrix(capture::CaptureCycle& cycle, WarningBox warningBox = {}, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void showState(capture::CaptureState state);
    void showProperties();
    void showFailure(const capture::CaptureFailure& failure);

    capture::CaptureCycle& m_cycle;
    WarningBox m_warningBox;
    ReadingView* m_readings = nullptr;
    QMenu* m_captureMenu = nullptr;
    QAction* m_startAction = nullptr;
    QAction* m_stopAction = nullptr;
    QMenu* m_portMenu = nullptr;
    QAction* m_propertiesAction = nullptr;
};

}  // namespace lodrix
