#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace lodrix {

// The port dialog: picks one of Com1 to Com16 as the port number of the next capture. Accepted
// only through OK; chosenPort() is then the entry picked.
class Frm232Props : public QDialog {
    Q_OBJECT

public:
    static constexpr int kPorts = 16;

    explicit Frm232Props(int currentPort, QWidget* parent = nullptr);

    int chosenPort() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QFrame* m_settingsFrame = nullptr;
    QLabel* m_portLabel = nullptr;
    QComboBox* m_portBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace lodrix
