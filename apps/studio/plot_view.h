#pragma once

#include <QChartView>
#include <QPoint>
#include <QTimer>
#include <optional>
#include <vector>

#include "apps/studio/core/plot_store.h"
#include "apps/studio/core/plot_viewport.h"

QT_BEGIN_NAMESPACE
class QAreaSeries;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace studio {

// The live plot on Qt Charts: the series of the current function over wall-clock time, each
// run of it a line of its own, the times without a link shaded. Draws what the store's
// decimation gives for the visible range and the plot's width, so the cost does not grow with
// the hours held. Wheel or +/- zooms, dragging or the arrow keys pan, Home (or a double click)
// follows the latest readings again.
class PlotView : public QChartView {
    Q_OBJECT

public:
    // Lines and shaded gaps drawn at most at once; older ones in view are left out.
    static constexpr int kMostLines = 48;
    static constexpr int kMostGaps = 16;

    explicit PlotView(const PlotStore& store, QWidget* parent = nullptr);

    // New data: redrawn soon (at most every kRefreshInterval) unless paused.
    void dataChanged();
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // Redraws now.
    void refresh();

    PlotViewport& timeViewport() { return m_viewport; }
    PlotViewport::Range visibleRange() const { return m_range; }
    // What is drawn, for tests and the benchmark.
    int drawnLines() const { return m_drawnLines; }
    int drawnPoints() const { return m_drawnPoints; }
    int drawnGaps() const { return m_drawnGaps; }
    QString valueAxisTitle() const;
    std::optional<SeriesKey> shownKey() const { return m_shownKey; }

    static constexpr int kRefreshIntervalMs = 200;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void zoomAbout(double factor, double anchor);
    void pan(double fraction);
    double anchorAt(const QPointF& position) const;

    const PlotStore& m_store;
    PlotViewport m_viewport;
    PlotViewport::Range m_range;
    QDateTimeAxis* m_timeAxis = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    std::vector<QLineSeries*> m_lines;
    std::vector<QAreaSeries*> m_gapAreas;
    QTimer m_refreshTimer;
    bool m_paused = false;
    bool m_dirty = false;
    std::optional<QPoint> m_dragFrom;
    PlotViewport::Range m_dragRange;
    std::optional<SeriesKey> m_shownKey;
    int m_drawnLines = 0;
    int m_drawnPoints = 0;
    int m_drawnGaps = 0;
};

}  // namespace studio
