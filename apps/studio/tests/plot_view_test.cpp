// The plot widget on a store filled here: zoom and pan by keys, mouse and wheel, pause, a new
// function's series and its unit, the shaded gaps. Offscreen.
#include <QtTest>

#include "apps/studio/core/plot_store.h"
#include "apps/studio/plot_view.h"

class PlotViewTest : public QObject {
    Q_OBJECT

private:
    static constexpr std::int64_t kStart = 1'700'000'000'000;
    const studio::SeriesKey m_volts{"DCV", "V"};

    void fill(studio::PlotStore& store, int from, int to, const studio::SeriesKey& key) {
        for (int i = from; i < to; ++i) store.append(kStart + i * 200, key, 0.0001 * i);
    }

private slots:
    void keysZoomAndPanThenHomeFollowsAgain() {
        studio::PlotStore store;
        fill(store, 0, 3000, m_volts);  // 10 minutes
        studio::PlotView view(store);
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.refresh();
        const auto all = view.visibleRange();
        QCOMPARE(all.t1, kStart + 2999 * 200);
        QCOMPARE(all.t0, kStart);
        QVERIFY(view.drawnPoints() > 0 && view.drawnPoints() <= 2 * 800 + 2);
        // The unit on the axis, with the prefix that suits the values (up to 0.3 V: mV).
        QCOMPARE(view.valueAxisTitle(), QString("DCV [mV]"));

        QTest::keyClick(&view, Qt::Key_Plus);
        const auto zoomed = view.visibleRange();
        QVERIFY(zoomed.t1 - zoomed.t0 < all.t1 - all.t0);
        QCOMPARE(zoomed.t1, all.t1);  // still at the latest reading
        QVERIFY(view.timeViewport().following());
        QTest::keyClick(&view, Qt::Key_Left);
        const auto panned = view.visibleRange();
        QVERIFY(panned.t1 < zoomed.t1);
        QVERIFY(!view.timeViewport().following());
        // Held still while new readings come.
        fill(store, 3000, 3100, m_volts);
        view.refresh();
        QCOMPARE(view.visibleRange(), panned);
        QTest::keyClick(&view, Qt::Key_Home);
        QVERIFY(view.timeViewport().following());
        QCOMPARE(view.visibleRange().t1, kStart + 3099 * 200);
    }

    void mouseDragsAndWheelZooms() {
        studio::PlotStore store;
        fill(store, 0, 3000, m_volts);
        studio::PlotView view(store);
        view.resize(800, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.refresh();
        const auto before = view.visibleRange();
        const QPoint middle = view.viewport()->rect().center();
        QWheelEvent wheel(middle, view.viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
        const auto zoomed = view.visibleRange();
        QVERIFY(zoomed.t1 - zoomed.t0 < before.t1 - before.t0);
        QVERIFY(zoomed.t0 > before.t0 && zoomed.t1 < before.t1);  // about the middle

        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, middle);
        QMouseEvent move(QEvent::MouseMove, middle + QPoint(200, 0),
                         view.viewport()->mapToGlobal(middle + QPoint(200, 0)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, middle + QPoint(200, 0));
        const auto dragged = view.visibleRange();
        QVERIFY(dragged.t0 < zoomed.t0);  // dragged right: earlier times come into view
        QCOMPARE(dragged.t1 - dragged.t0, zoomed.t1 - zoomed.t0);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, middle);
        QVERIFY(view.timeViewport().following());
    }

    void pauseHoldsThePictureAndANewFunctionGetsItsOwnAxis() {
        studio::PlotStore store;
        fill(store, 0, 100, m_volts);
        studio::PlotView view(store);
        view.resize(800, 400);
        view.show();
        view.refresh();
        const int points = view.drawnPoints();
        view.setPaused(true);
        fill(store, 100, 200, m_volts);
        view.dataChanged();
        QTest::qWait(2 * studio::PlotView::kRefreshIntervalMs);
        QCOMPARE(view.drawnPoints(), points);
        view.setPaused(false);
        QVERIFY(view.drawnPoints() > points);

        const studio::SeriesKey ohms{"OHM", "Ω"};
        store.append(kStart + 200 * 200, ohms, 4700.0);
        store.append(kStart + 201 * 200, ohms, 4710.0);
        view.refresh();
        QCOMPARE(view.valueAxisTitle(), QString("OHM [kΩ]"));
        QCOMPARE(view.drawnLines(), 1);

        store.beginGap(kStart + 202 * 200);
        view.refresh();
        QCOMPARE(view.drawnGaps(), 1);  // an open gap is shaded up to now
        store.endGap(kStart + 240 * 200);
        store.append(kStart + 241 * 200, ohms, 4705.0);
        view.refresh();
        QCOMPARE(view.drawnGaps(), 1);
        QCOMPARE(view.drawnLines(), 2);  // the gap broke the line
    }
};

QTEST_MAIN(PlotViewTest)
#include "plot_view_test.moc"
