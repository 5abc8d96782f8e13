#pragma once

#include <QMainWindow>
#include <functional>

#include "apps/lodrix/reading_view.h"
#include "capture/session.h"

class QAction;
class QMenu;

namespace lodrix {

// The capture window: a text box of reading lines and the menus that start and stop capture
// and choose the port. It only presents the capture session's events.
class FrmLodrix : public QMainWindow {
    Q_OBJECT

public:
    // Shows a warning box: parent, title, text.
    using WarningBox = std::function<void(QWidget*, const QString&, const QString&)>;

    static constexpr const char* kTitle = "Lodrix";  // title of its message boxes
    // Lines kept in the text box; the oldest go first beyond that. A kept line costs about
    // 0.7 KiB, so this bounds the box near 75 MB: hours of readings at the fastest pacing.
    static constexpr int kTextBoxCapacity = 100000;

    // `session` is made without reconnecting: a lost device stops capture with a warning.
    explicit FrmLodrix(capture::Session& session, WarningBox warningBox = {},
                       QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void toggleCapture();
    void showState(capture::SessionState state);
    void showReading(const capture::Reading& reading);
    void showProperties();
    void showFailure(const capture::Failure& failure);

    capture::Session& m_session;
    WarningBox m_warningBox;
    ReadingView* m_readings = nullptr;
    QMenu* m_captureMenu = nullptr;
    QAction* m_startAction = nullptr;
    QAction* m_stopAction = nullptr;
    QMenu* m_portMenu = nullptr;
    QAction* m_propertiesAction = nullptr;
};

}  // namespace lodrix
