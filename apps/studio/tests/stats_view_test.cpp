// The statistics table on books filled here: rows to the meter's resolution in one prefix, the
// current function's row marked and in view, cheap updates that keep the selection, readable on
// a dark palette. Offscreen.
#include "apps/studio/stats_view.h"

#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include "apps/studio/colours.h"
#include "apps/studio/core/reading_stats.h"

namespace {

using studio::StatsView;

// More functions than a small table shows at once.
studio::StatsBook fortyFunctions() {
    studio::StatsBook book;
    for (int i = 0; i < 40; ++i) book.add("function " + std::to_string(i), "V", 0.1 * i, -4);
    return book;
}

QStringList rowTexts(const StatsView& view, int row) {
    QStringList cells;
    for (int column = 0; column < view.columnCount(); ++column)
        cells << view.item(row, column)->text();
    return cells;
}

bool rowInView(const StatsView& view, int row) {
    const QRect rect = view.visualItemRect(view.item(row, 0));
    return view.viewport()->rect().contains(rect);
}

}  // namespace

class StatsViewTest : public QObject {
    Q_OBJECT

private slots:
    void rowsReadToTheResolutionInOnePrefix() {
        studio::StatsBook book;
        for (double v : {0.001150074, 0.001152, 0.001148}) book.add("DC current", "A", v, -6);
        book.add("capacitance", "F", 4.693e-5, -8);
        book.add("capacitance", "F", std::nullopt);
        book.add("temperature", "°C", 25.3, -1);
        book.add("DC voltage", "V", std::nullopt);
        StatsView view;
        view.showStats(book, "capacitance", "F");
        QCOMPARE(view.objectName(), QString("statsTable"));
        QCOMPARE(view.rowCount(), 4);
        QCOMPARE(view.columnCount(), 7);
        QCOMPARE(rowTexts(view, 0),
                 (QStringList{"DC current [mA]", "3", "1.148", "1.152", "1.1500", "0.0020", "0"}));
        QCOMPARE(rowTexts(view, 1), (QStringList{StatsView::marker() + "capacitance [µF]", "1",
                                                 "46.93", "46.93", "46.930", "", "1"}));
        QCOMPARE(rowTexts(view, 2),
                 (QStringList{"temperature [°C]", "1", "25.3", "25.3", "25.30", "", "0"}));
        QCOMPARE(rowTexts(view, 3), (QStringList{"DC voltage [V]", "0", "", "", "", "", "1"}));
        // The numbers right-aligned, the names not.
        for (int column = StatsView::CountColumn; column < StatsView::ColumnCount; ++column)
            QVERIFY(view.item(0, column)->textAlignment() & Qt::AlignRight);
        QVERIFY(!(view.item(0, StatsView::FunctionColumn)->textAlignment() & Qt::AlignRight));
        // The cells are not editable.
        QVERIFY(!(view.item(0, 2)->flags() & Qt::ItemIsEditable));
    }

    void theCurrentRowIsMarkedAndInViewAfterManyRows() {
        studio::StatsBook book = fortyFunctions();
        StatsView view;
        view.resize(600, 160);  // room for a few rows
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showStats(book, "function 39", "V");
        QCOMPARE(view.markedRow(), 39);
        QVERIFY(rowInView(view, 39));
        QVERIFY(!rowInView(view, 0));
        QVERIFY(view.item(39, 0)->text().startsWith(StatsView::marker()));
        for (int column = 0; column < view.columnCount(); ++column)
            QVERIFY(view.item(39, column)->font().bold());
        QVERIFY(!view.item(38, 0)->font().bold());
        QVERIFY(!view.item(38, 0)->text().startsWith(StatsView::marker()));

        // Another function: the mark moves, the old row is plain again, the new one in view.
        view.showStats(book, "function 0", "V");
        QCOMPARE(view.markedRow(), 0);
        QVERIFY(rowInView(view, 0));
        QCOMPARE(view.item(39, 0)->text(), QString("function 39 [V]"));
        QVERIFY(!view.item(39, 0)->font().bold());
        QVERIFY(!view.item(39, 3)->data(Qt::BackgroundRole).isValid());
        QVERIFY(view.item(0, 3)->data(Qt::BackgroundRole).isValid());

        // Same unit, other function; same function, other unit: not the current row.
        view.showStats(book, "function 0", "A");
        QCOMPARE(view.markedRow(), -1);
        QVERIFY(!view.item(0, 0)->font().bold());
        view.showStats(book, "", "");
        QCOMPARE(view.markedRow(), -1);

        // A reset, then the first reading: the new first row is marked, not left plain because
        // the index is the same as before.
        view.showStats(book, "function 0", "V");
        book.reset();
        view.showStats(book);
        QCOMPARE(view.rowCount(), 0);
        QCOMPARE(view.markedRow(), -1);
        book.add("function 0", "V", 1.0, -4);
        view.showStats(book);
        QCOMPARE(view.markedRow(), 0);
        QVERIFY(view.item(0, 0)->font().bold());
        QCOMPARE(view.item(0, 0)->text(), StatsView::marker() + "function 0 [V]");
    }

    void updatesSetOnlyChangedCellsAndKeepSelectionAndScroll() {
        studio::StatsBook book = fortyFunctions();
        StatsView view;
        view.resize(600, 160);  // room for a few rows
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.showStats(book, "function 39", "V");
        QTableWidgetItem* const minOf39 = view.item(39, StatsView::MinColumn);

        QSignalSpy changed(&view, &QTableWidget::itemChanged);
        view.showStats(book, "function 39", "V");
        QCOMPARE(changed.count(), 0);  // nothing changed, nothing set

        // The user scrolls up and selects a cell; a reading of the current function changes
        // only its own row's cells and moves neither.
        view.verticalScrollBar()->setValue(0);
        view.setCurrentCell(2, StatsView::MeanColumn);
        const int scrolled = view.verticalScrollBar()->value();
        book.add("function 39", "V", 4.0, -4);
        view.showStats(book, "function 39", "V");
        QCOMPARE(view.item(39, StatsView::MinColumn), minOf39);  // the same items
        QCOMPARE(view.item(39, StatsView::CountColumn)->text(), QString("2"));
        QCOMPARE(view.item(39, StatsView::MaxColumn)->text(), QString("4.0000"));
        for (const QList<QVariant>& args : changed)
            QCOMPARE(args.at(0).value<QTableWidgetItem*>()->row(), 39);
        QVERIFY(changed.count() <= 4);  // count, max, mean, std. dev.
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        QCOMPARE(view.currentRow(), 2);
        QCOMPARE(view.currentColumn(), int(StatsView::MeanColumn));
        QCOMPARE(view.selectedItems().size(), 1);
        QCOMPARE(view.selectedItems().at(0), view.item(2, StatsView::MeanColumn));
    }

    void theMarkReadsOnLightAndDarkPalettes() {
        studio::StatsBook book;
        book.add("DC voltage", "V", 1.2345, -4);
        book.add("AC voltage", "V", 0.2301, -4);
        book.add("resistance", "Ω", 4710.0, 0);
        for (const bool dark : {false, true}) {
            StatsView view;
            if (dark) view.setPalette(studio::darkDesktopPalette());
            view.resize(700, 200);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.showStats(book, "AC voltage", "V");
            const QPalette& palette = view.palette();
            QTableWidgetItem* marked = view.item(1, StatsView::MeanColumn);
            const QColor background = marked->background().color();
            const QColor foreground = marked->foreground().color();
            QVERIFY2(studio::contrastRatio(background, foreground) >= 4.5,
                     qPrintable(QString("contrast %1").arg(studio::contrastRatio(background, foreground))));
            // Not colour alone; and told apart from the plain rows and from the selection.
            QVERIFY(marked->font().bold());
            QVERIFY(studio::contrastRatio(background, palette.color(QPalette::Base)) > 1.1);
            QVERIFY(background != palette.color(QPalette::Highlight));
            // The plain rows take the palette's own colours.
            QVERIFY(!view.item(0, StatsView::MeanColumn)->data(Qt::BackgroundRole).isValid());
            QVERIFY(!view.item(0, StatsView::MeanColumn)->data(Qt::ForegroundRole).isValid());

            // Drawn as said: the left of the marked row's Count cell (its number is at the
            // right) has the marked background; the plain row's has Base.
            const QImage image = view.viewport()->grab().toImage();
            const auto leftOf = [&](int row) {
                const QRect r = view.visualItemRect(view.item(row, StatsView::CountColumn));
                return image.pixelColor(r.left() + 4, r.center().y());
            };
            QCOMPARE(leftOf(1).rgb(), background.rgb());
            QCOMPARE(leftOf(0).rgb(), palette.color(QPalette::Base).rgb());
            // Some text pixel in the marked row's name is far from its background.
            const QRect name = view.visualItemRect(view.item(1, StatsView::FunctionColumn));
            double best = 1.0;
            for (int x = name.left(); x < name.right(); ++x)
                for (int y = name.top(); y < name.bottom(); ++y)
                    best = std::max(best, studio::contrastRatio(image.pixelColor(x, y), background));
            QVERIFY2(best >= 4.5, qPrintable(QString("text contrast %1").arg(best)));
        }
    }

    void aPaletteChangeRestylesTheMark() {
        studio::StatsBook book;
        book.add("DC voltage", "V", 1.2345, -4);
        StatsView view;
        view.showStats(book, "DC voltage", "V");
        const QColor light = view.item(0, 0)->background().color();
        view.setPalette(studio::darkDesktopPalette());
        const QColor dark = view.item(0, 0)->background().color();
        QVERIFY(light != dark);
        QCOMPARE(dark, StatsView::markedBackground(studio::darkDesktopPalette()));
        QVERIFY(studio::contrastRatio(dark, view.item(0, 0)->foreground().color()) >= 4.5);
        // A palette whose tint would not read falls back to Highlight and HighlightedText.
        QPalette odd;
        odd.setColor(QPalette::Base, QColor(128, 128, 128));
        odd.setColor(QPalette::Text, QColor(90, 90, 90));
        odd.setColor(QPalette::Highlight, QColor(0, 0, 128));
        odd.setColor(QPalette::HighlightedText, Qt::white);
        QCOMPARE(StatsView::markedBackground(odd), QColor(0, 0, 128));
        QCOMPARE(StatsView::markedForeground(odd), QColor(Qt::white));
    }
};

QTEST_MAIN(StatsViewTest)
#include "stats_view_test.moc"
