#include "apps/studio/stats_view.h"

#include <QEvent>
#include <QHeaderView>
#include <cmath>

#include "apps/studio/colours.h"

namespace studio {
namespace {

// How much of Highlight goes into Base for the marked row: enough to see at a glance, little
// enough that it is not taken for the selection (which is Highlight itself).
constexpr double kTint = 0.35;
// The least contrast of text on the marked row (WCAG AA for normal text).
constexpr double kLeastContrast = 4.5;

bool tintReadable(const QPalette& palette, QColor* tint) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor high = palette.color(QPalette::Active, QPalette::Highlight);
    *tint =
        QColor::fromRgbF(static_cast<float>(base.redF() * (1 - kTint) + high.redF() * kTint),
                         static_cast<float>(base.greenF() * (1 - kTint) + high.greenF() * kTint),
                         static_cast<float>(base.blueF() * (1 - kTint) + high.blueF() * kTint));
    return contrastRatio(*tint, palette.color(QPalette::Active, QPalette::Text)) >= kLeastContrast;
}

}  // namespace

StatsView::StatsView(QWidget* parent) : QTableWidget(0, ColumnCount, parent) {
    setObjectName("statsTable");
    setHorizontalHeaderLabels({tr("Function"), tr("Count"), tr("Min"), tr("Max"), tr("Mean"),
                               tr("Std. dev."), tr("Over range")});
    for (int column = CountColumn; column < ColumnCount; ++column)
        horizontalHeaderItem(column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The names as wide as they need ("AC+DC voltage [mV]" on one line), the numbers share the
    // rest.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(FunctionColumn, QHeaderView::ResizeToContents);
}

QString StatsView::marker() {
    return QStringLiteral("\u25B6 ");
}

QColor StatsView::markedBackground(const QPalette& palette) {
    QColor tint;
    return tintReadable(palette, &tint) ? tint
                                        : palette.color(QPalette::Active, QPalette::Highlight);
}

QColor StatsView::markedForeground(const QPalette& palette) {
    QColor tint;
    return palette.color(QPalette::Active,
                         tintReadable(palette, &tint) ? QPalette::Text : QPalette::HighlightedText);
}

void StatsView::showStats(const StatsBook& book, const std::string& currentFunction,
                          const std::string& currentUnit) {
    m_function = currentFunction;
    m_unit = currentUnit;
    showStats(book);
}

void StatsView::showStats(const StatsBook& book) {
    const auto& entries = book.entries();
    const int rows = static_cast<int>(entries.size());
    const int before = rowCount();
    if (rows != before) {
        setRowCount(rows);
        for (int row = before; row < rows; ++row) makeRow(row);
        if (m_marked >= rows) m_marked = -1;  // its items went with the row
    }
    int current = -1;
    if (!m_function.empty()) {
        for (int row = 0; row < rows; ++row) {
            const FunctionStats& e = entries[static_cast<std::size_t>(row)];
            if (e.function == m_function && e.unit == m_unit) current = row;
        }
    }
    for (int row = 0; row < rows; ++row) {
        const FunctionStats& e = entries[static_cast<std::size_t>(row)];
        const FunctionStatsText text = statsText(e);
        QString title = QString::fromStdString(e.function);
        if (!text.unit.empty()) title += " [" + QString::fromStdString(text.unit) + "]";
        setCell(row, FunctionColumn, row == current ? marker() + title : title);
        setCell(row, CountColumn, QString::number(e.values.count()));
        setCell(row, MinColumn, QString::fromStdString(text.min));
        setCell(row, MaxColumn, QString::fromStdString(text.max));
        setCell(row, MeanColumn, QString::fromStdString(text.mean));
        setCell(row, StddevColumn, QString::fromStdString(text.stddev));
        setCell(row, OverRangeColumn, QString::number(e.overRange));
    }
    // A row made just now has no style yet, even at the index marked before.
    if (current != m_marked || current >= before) {
        if (m_marked >= 0 && m_marked != current) styleRow(m_marked, false);
        m_marked = current;
        if (current >= 0) {
            styleRow(current, true);
            // New rows are laid out later; the scroll bar must know them to reach the row.
            if (rows != before) executeDelayedItemsLayout();
            scrollToItem(item(current, FunctionColumn), QAbstractItemView::EnsureVisible);
        }
    }
}

void StatsView::makeRow(int row) {
    for (int column = 0; column < ColumnCount; ++column) {
        auto* cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column != FunctionColumn) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, cell);
    }
}

void StatsView::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell->text() != text) cell->setText(text);
}

void StatsView::styleRow(int row, bool marked) {
    QFont bold = font();
    bold.setBold(true);
    const QColor background = markedBackground(palette());
    const QColor foreground = markedForeground(palette());
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* cell = item(row, column);
        if (marked) {
            cell->setFont(bold);
            cell->setBackground(background);
            cell->setForeground(foreground);
        } else {
            // Back to the view's own font and palette, whatever they become.
            cell->setData(Qt::FontRole, QVariant());
            cell->setData(Qt::BackgroundRole, QVariant());
            cell->setData(Qt::ForegroundRole, QVariant());
        }
    }
    item(row, FunctionColumn)->setToolTip(marked ? tr("The meter's current function") : QString());
}

void StatsView::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::FontChange ||
         type == QEvent::StyleChange) &&
        m_marked >= 0 && m_marked < rowCount())
        styleRow(m_marked, true);
}

}  // namespace studio
