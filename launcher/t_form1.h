#pragma once

#include <QWidget>

#include "launcher_action.h"
#include "launcher_services.h"

class QLabel;
class QPushButton;

namespace vantorel {

// The launcher window: a picture, the logo and one English or Japanese set of buttons that
// open the setup program, the Acrobat Reader installer, the manual and the readme on the
// disc, and an exit button.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kClientSize{339, 194};

    explicit TForm1(const LauncherServices& services, QWidget* parent = nullptr);

signals:
    // The launcher is to end: Exit, or a setup program that started.
    void terminateRequested();

public slots:
    void Button1Click();
    void Button2Click();
    void BtnCatEngClick();
    void BtnCatJpnClick();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void BtnCancelClick();

private:
    void createControls();
    // Chooses the language, hides the other set and sets all nine captions; runs once
    // before the window is first shown.
    void FormCreate();
    void openAction(ActionButton button);

    LauncherServices m_services;

    // The controls in their declaration order; the names are the window's control names.
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BtnCatEng = nullptr;
    QPushButton* BtnCatJpn = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
};

}  // namespace vantorel
