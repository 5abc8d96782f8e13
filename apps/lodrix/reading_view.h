#pragma once

#include <QPlainTextEdit>

namespace lodrix {

// The text box of reading lines: editable, both scroll bars, no wrapping, bounded to the
// latest `capacity` lines so that a long capture neither grows without end nor slows down.
class ReadingView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ReadingView(int capacity, QWidget* parent = nullptr);

    // Inserts the line at the end of the text, wherever the user left the insertion point, and
    // scrolls to it. A CR LF in the line ends the line in the box.
    void appendReading(const QString& line);
};

}  // namespace lodrix
