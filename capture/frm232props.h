#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace serial {
class CommPortInterface;
}

namespace lodrix {

// The port dialog: picks one of Com1 to Com16 as the port number of the next capture.
class Frm232Props : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPorts = 16;

    explicit Frm232Props(serial::CommPortInterface& port, QWidget* parent = nullptr);

    QFrame* fraSettings = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboPort = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void cmdOKClick();

    serial::CommPortInterface& m_port;
};

}  // namespace lodrix
