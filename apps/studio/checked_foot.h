#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;

namespace studio {

// The foot of a dialog that checks what is entered: a line that says, in bold, what is wrong,
// then OK and Cancel; OK is enabled only while nothing is wrong.
class CheckedFoot {
public:
    // Adds the line (named `problemName`) and the buttons as the last rows of `form`.
    CheckedFoot(QDialog* dialog, QFormLayout* form, const char* problemName);
    // What is wrong; empty when nothing is.
    void showProblem(const QString& problem);

private:
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace studio
