#pragma once

#include <QWidget>

#include "apps/vantorel/launcher_action.h"
#include "apps/vantorel/launcher_services.h"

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

private:
    void createControls();
    // Chooses the language, hides the other set and sets all nine captions; runs once
    // before the window is first shown.
    void chooseLanguage();
    // Opens what `action` names on the disc; a failure is shown, a setup program that
    // started ends the launcher.
    void openAction(ActionButton action);

    LauncherServices m_services;

    // The controls in their creation order, with their control names.
    QPushButton* m_installEnglishButton = nullptr;   // Button1
    QPushButton* m_installJapaneseButton = nullptr;  // Button2
    QLabel* m_picture = nullptr;                     // Image1
    QPushButton* m_manualEnglishButton = nullptr;    // BtnCatEng
    QPushButton* m_manualJapaneseButton = nullptr;   // BtnCatJpn
    QPushButton* m_exitButton = nullptr;             // BtnCancel
    QPushButton* m_acrobatEnglishButton = nullptr;   // Button3
    QPushButton* m_acrobatJapaneseButton = nullptr;  // Button4
    QLabel* m_logo = nullptr;                        // Image2
    QPushButton* m_readmeEnglishButton = nullptr;    // Button5
    QPushButton* m_readmeJapaneseButton = nullptr;   // Button6
};

}  // namespace vantorel
