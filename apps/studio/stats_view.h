#pragma once

#include <QTableWidget>
#include <string>

#include "apps/studio/core/reading_stats.h"

namespace studio {

// The statistics table (objectName "statsTable"): a row a function, "DC voltage [mV]" with
// the one prefix its values are shown in, each value to the meter's resolution (statsText()),
// the numbers right-aligned. The current function's row is marked by a "▶ " before its name,
// bold text and a background tinted with the palette's Highlight (recomputed when the palette
// changes, so dark palettes read as well as light ones), and scrolled into view when the
// current function changes.
//
// showStats() is cheap enough for every reading: it sets only the cells whose text changed,
// restyles only the rows whose mark changed, and leaves the selection and the scroll position
// alone unless the current function changed.
class StatsView : public QTableWidget {
    Q_OBJECT

public:
    enum Column {
        FunctionColumn,
        CountColumn,
        MinColumn,
        MaxColumn,
        MeanColumn,
        StddevColumn,
        OverRangeColumn,
        ColumnCount
    };

    explicit StatsView(QWidget* parent = nullptr);

    // Shows `book`, marking the row of `currentFunction` and `currentUnit` (as they were given
    // to StatsBook::add); an empty function marks none.
    void showStats(const StatsBook& book, const std::string& currentFunction,
                   const std::string& currentUnit);
    // The same, the current function kept from the last call (after a reset, say).
    void showStats(const StatsBook& book);

    // Whether the row marked is that of `function` and `unit`.
    bool marks(const std::string& function, const std::string& unit) const {
        return m_function == function && m_unit == unit;
    }
    // The marked row; -1 for none.
    int markedRow() const { return m_marked; }
    // What the marked row's function cell starts with.
    static QString marker();
    // The background of the marked row in `palette`: Highlight over Base, light enough that
    // Text stays readable on it; Highlight itself where it would not be.
    static QColor markedBackground(const QPalette& palette);
    // The text colour that goes with markedBackground().
    static QColor markedForeground(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void makeRow(int row);
    void setCell(int row, int column, const QString& text);
    void styleRow(int row, bool marked);

    std::string m_function;
    std::string m_unit;
    int m_marked = -1;
};

}  // namespace studio
