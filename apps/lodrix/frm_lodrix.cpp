#include "apps/lodrix/frm_lodrix.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "apps/lodrix/frm232props.h"
#include "apps/lodrix/twips.h"

namespace lodrix {

FrmLodrix::FrmLodrix(capture::CaptureCycle& cycle, WarningBox warningBox, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_cycle(cycle),
      m_warningBox(warningBox ? std::move(warningBox)
                              : [](QWidget* parent, const QString& title, const QString& text) {
                                    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
                                }) {
    setObjectName("frmLodrix");
    setWindowTitle("Lodrix2");

    auto* client = new QWidget(this);
    setCentralWidget(client);
    m_readings = new ReadingView(kTextBoxCapacity, client);
    m_readings->setObjectName("txtDisp");
    m_readings->setGeometry(twipsRect(*client, 90, 180, 3240, 2235));
    createMenus();

    // Client area below the menu bar, centred on the screen.
    const QSize clientSize = twipsSize(*client, 3450, 2550);
    client->setMinimumSize(0, 0);
    resize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    connect(&m_cycle, &capture::CaptureCycle::stateChanged, this, &FrmLodrix::showState);
    connect(&m_cycle, &capture::CaptureCycle::lineReceived, m_readings, &ReadingView::appendReading);
    connect(&m_cycle, &capture::CaptureCycle::failed, this, &FrmLodrix::showFailure);

    m_cycle.load();
    showState(m_cycle.state());
}

void FrmLodrix::createMenus() {
    m_captureMenu = menuBar()->addMenu(QString::fromUtf8("ﾃﾞｰﾀ取込(&R)"));
    m_captureMenu->setObjectName("mnuStartStop");
    m_startAction = m_captureMenu->addAction(QString::fromUtf8("取込開始(&G)"));
    m_startAction->setObjectName("mnuStart");
    m_stopAction = m_captureMenu->addAction(QString::fromUtf8("取込停止(&E)"));
    m_stopAction->setObjectName("mnuStop");
    m_portMenu = menuBar()->addMenu(QString::fromUtf8("ﾎﾟｰﾄ(&D)"));
    m_portMenu->setObjectName("mnuPort");
    m_propertiesAction = m_portMenu->addAction(QString::fromUtf8("RS232設定(&V)"));
    m_propertiesAction->setObjectName("mnuProperties");
    m_startAction->setCheckable(true);
    m_stopAction->setCheckable(true);

    // One action serves both items.
    connect(m_startAction, &QAction::triggered, &m_cycle, &capture::CaptureCycle::toggle);
    connect(m_stopAction, &QAction::triggered, &m_cycle, &capture::CaptureCycle::toggle);
    connect(m_propertiesAction, &QAction::triggered, this, &FrmLodrix::showProperties);
}

void FrmLodrix::showState(capture::CaptureState state) {
    const bool capturing = state == capture::CaptureState::Capturing;
    m_startAction->setChecked(capturing);
    m_startAction->setEnabled(!capturing);
    m_stopAction->setChecked(!capturing);
    m_stopAction->setEnabled(capturing);
    m_propertiesAction->setEnabled(!capturing);
}

void FrmLodrix::showProperties() {
    Frm232Props dialog(m_cycle.portNumber(), this);
    // The port number is written only when another one was chosen.
    if (dialog.exec() == QDialog::Accepted && dialog.chosenPort() != m_cycle.portNumber()) {
        m_cycle.setPortNumber(dialog.chosenPort());
    }
}

void FrmLodrix::showFailure(const capture::CaptureFailure& failure) {
    m_warningBox(this, kTitle, failure.message());
}

void FrmLodrix::closeEvent(QCloseEvent* event) {
    m_cycle.unload();
    event->accept();
}

}  // namespace lodrix
