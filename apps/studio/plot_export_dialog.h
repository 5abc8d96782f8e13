#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <optional>

class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace studio {

// Where and how large to save a picture of the plot.
struct PlotExport {
    QString path;  // ".svg": SVG, else PNG
    QSize size;    // in pixels
};

// Asks for the file (PNG or SVG) and the size: the plot's size on screen, or one chosen.
class PlotExportDialog : public QDialog {
    Q_OBJECT

public:
    PlotExportDialog(const QString& proposed, QSize onScreen, QWidget* parent = nullptr);
    PlotExport chosen() const;
    // Shows the dialog; nullopt when cancelled.
    static std::optional<PlotExport> ask(QWidget* parent, const QString& proposed, QSize onScreen);

private:
    QLineEdit* m_path = nullptr;
    QRadioButton* m_onScreen = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QSize m_screenSize;
};

}  // namespace studio
