#pragma once

#include <QDateTime>
#include <QTableWidget>

namespace studio {

// Everything the window told the user, newest last: the time and the whole text. Rows can be
// selected and copied (Ctrl+C, or Copy all from the context menu) as tab-separated lines.
class EventsView : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int kMostEvents = 2000;  // older ones go

    explicit EventsView(QWidget* parent = nullptr);

    void add(const QDateTime& at, const QString& text);
    // The rows as "time<TAB>text" lines; only the selected ones when `selectedOnly`.
    QString asText(bool selectedOnly) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace studio
