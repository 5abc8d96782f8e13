#include "apps/studio/plot_view.h"

#include <QAreaSeries>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "apps/studio/core/si_prefix.h"

namespace studio {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kPanStep = 0.1;

// Widens [low, high] to round steps for the axis's five ticks, so labels stay short.
void niceRange(double& low, double& high) {
    const double raw = (high - low) / 4.0;
    if (!(raw > 0.0) || !std::isfinite(raw)) return;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
        const double step = m * magnitude;
        const double from = std::floor(low / step) * step;
        if (from + 4.0 * step >= high) {
            low = from;
            high = from + 4.0 * step;
            return;
        }
    }
}

}  // namespace

PlotView::PlotView(const PlotStore& store, QWidget* parent)
    : QChartView(new QChart, parent), m_store(store) {
    setObjectName("plotView");
    setRenderHint(QPainter::Antialiasing, false);
    setFocusPolicy(Qt::StrongFocus);
    setDragMode(QGraphicsView::NoDrag);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));

    m_timeAxis = new QDateTimeAxis(this);
    m_timeAxis->setFormat("HH:mm:ss");
    m_timeAxis->setTitleText(tr("Time"));
    m_valueAxis = new QValueAxis(this);
    c->addAxis(m_timeAxis, Qt::AlignBottom);
    m_valueAxis->setTickCount(5);
    c->addAxis(m_valueAxis, Qt::AlignLeft);

    const QColor gapColor(220, 60, 60, 60);
    for (int i = 0; i < kMostGaps; ++i) {
        auto* upper = new QLineSeries(this);
        auto* lower = new QLineSeries(this);
        auto* area = new QAreaSeries(upper, lower);
        area->setName(tr("No link"));
        area->setColor(gapColor);
        area->setBorderColor(gapColor);
        c->addSeries(area);
        area->attachAxis(m_timeAxis);
        area->attachAxis(m_valueAxis);
        area->setVisible(false);
        m_gapAreas.push_back(area);
    }
    QPen pen(QColor(20, 90, 200));
    pen.setWidthF(1.5);
    for (int i = 0; i < kMostLines; ++i) {
        auto* line = new QLineSeries(this);
        line->setPen(pen);
        line->setPointsVisible(false);
        c->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        line->setVisible(false);
        m_lines.push_back(line);
    }

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_dirty && !m_paused) refresh();
    });
    refresh();
}

void PlotView::dataChanged() {
    m_dirty = true;
    if (!m_paused && !m_refreshTimer.isActive()) m_refreshTimer.start();
}

void PlotView::setPaused(bool paused) {
    m_paused = paused;
    if (!paused && m_dirty) refresh();
}

QString PlotView::valueAxisTitle() const {
    return m_valueAxis->titleText();
}

void PlotView::refresh() {
    m_dirty = false;
    const PlotSeries* current = m_store.currentSeries();
    if (current) m_shownKey = current->key;
    if (m_store.series().empty()) m_shownKey.reset();

    // Following, the range starts with the shown function's first point still held.
    std::optional<std::int64_t> first = m_store.firstTime();
    if (m_shownKey) {
        for (const PlotSeries& s : m_store.series()) {
            if (s.key == *m_shownKey && !s.empty()) {
                first = m_store.point(s.first).t;
                break;
            }
        }
    }
    m_range = m_viewport.range(first, m_store.lastTime());
    const int columns = std::max(16, static_cast<int>(chart()->plotArea().width()));

    // The runs of the shown function that reach into the range, newest first.
    std::vector<std::vector<PlotPoint>> reduced;
    double low = INFINITY;
    double high = -INFINITY;
    if (m_shownKey) {
        const auto& all = m_store.series();
        for (auto it = all.rbegin(); it != all.rend() && static_cast<int>(reduced.size()) < kMostLines;
             ++it) {
            if (!(it->key == *m_shownKey) || it->empty()) continue;
            if (m_store.point(it->end - 1).t < m_range.t0) break;
            if (m_store.point(it->first).t > m_range.t1) continue;
            reduced.push_back(m_store.decimate(*it, m_range.t0, m_range.t1, columns));
            for (const PlotPoint& p : reduced.back()) {
                if (p.t < m_range.t0 || p.t > m_range.t1) continue;
                low = std::min(low, p.v);
                high = std::max(high, p.v);
            }
        }
    }
    const SiPrefix prefix = m_shownKey && std::isfinite(low)
                                ? siPrefixFor(std::max(std::abs(low), std::abs(high)), m_shownKey->unit)
                                : SiPrefix{};
    m_drawnPoints = 0;
    m_drawnLines = 0;
    QList<QPointF> points;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        QLineSeries* line = m_lines[i];
        if (i >= reduced.size()) {
            if (line->isVisible()) {
                line->clear();
                line->setVisible(false);
            }
            continue;
        }
        points.clear();
        points.reserve(static_cast<qsizetype>(reduced[i].size()));
        for (const PlotPoint& p : reduced[i])
            points.append(QPointF(static_cast<qreal>(p.t), p.v * prefix.factor));
        line->replace(points);
        line->setVisible(true);
        m_drawnPoints += static_cast<int>(points.size());
        ++m_drawnLines;
    }
    if (!std::isfinite(low)) {
        low = 0.0;
        high = 1.0;
    } else {
        low *= prefix.factor;
        high *= prefix.factor;
    }
    const double margin = high > low ? (high - low) * 0.05
                                     : std::max(std::abs(high) * 0.05, 1e-9);
    low -= margin;
    high += margin;
    niceRange(low, high);
    if (m_valueAxis->min() != low || m_valueAxis->max() != high) m_valueAxis->setRange(low, high);
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(m_range.t0),
                         QDateTime::fromMSecsSinceEpoch(m_range.t1));
    const std::int64_t span = m_range.t1 - m_range.t0;
    const QString format = span > 2LL * 24 * 3600 * 1000 ? "MM-dd HH:mm"
                           : span < 20'000              ? "HH:mm:ss.z"
                                                        : "HH:mm:ss";
    if (m_timeAxis->format() != format) m_timeAxis->setFormat(format);
    const QString title = m_shownKey ? QString::fromStdString(m_shownKey->label + " [" +
                                                              prefix.symbol + m_shownKey->unit + "]")
                                     : QString();
    if (m_valueAxis->titleText() != title) m_valueAxis->setTitleText(title);

    // The times without a link, shaded over the whole height.
    m_drawnGaps = 0;
    std::size_t slot = 0;
    const auto& gaps = m_store.gaps();
    const std::int64_t now = m_store.lastTime().value_or(m_range.t1);
    for (auto it = gaps.rbegin(); it != gaps.rend() && slot < m_gapAreas.size(); ++it) {
        const std::int64_t from = it->from;
        const std::int64_t to = std::max(it->to.value_or(now), from + 1);
        if (to < m_range.t0) break;
        if (from > m_range.t1) continue;
        QAreaSeries* area = m_gapAreas[slot++];
        area->upperSeries()->replace({QPointF(from, high), QPointF(to, high)});
        area->lowerSeries()->replace({QPointF(from, low), QPointF(to, low)});
        area->setVisible(true);
        ++m_drawnGaps;
    }
    for (; slot < m_gapAreas.size(); ++slot) m_gapAreas[slot]->setVisible(false);
}

double PlotView::anchorAt(const QPointF& position) const {
    const QRectF area = chart()->plotArea();
    if (area.width() <= 0) return 1.0;
    return std::clamp((mapToScene(position.toPoint()).x() - area.left()) / area.width(), 0.0, 1.0);
}

void PlotView::zoomAbout(double factor, double anchor) {
    m_viewport.zoom(m_range, factor, anchor);
    refresh();
}

void PlotView::pan(double fraction) {
    m_viewport.pan(m_range, fraction, m_store.lastTime());
    refresh();
}

void PlotView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0) return;
    zoomAbout(steps > 0 ? 1.0 / kZoomStep : kZoomStep, anchorAt(event->position()));
    event->accept();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position().toPoint();
        m_dragRange = m_range;
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFrom) return QChartView::mouseMoveEvent(event);
    const double width = chart()->plotArea().width();
    if (width <= 0) return;
    const double fraction = -(event->position().x() - m_dragFrom->x()) / width;
    const auto shift = static_cast<std::int64_t>(
        std::llround(fraction * static_cast<double>(m_dragRange.t1 - m_dragRange.t0)));
    m_viewport.show({m_dragRange.t0 + shift, m_dragRange.t1 + shift});
    refresh();
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragFrom) {
        m_dragFrom.reset();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void PlotView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_viewport.reset();
    refresh();
    event->accept();
}

void PlotView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomAbout(1.0 / kZoomStep, m_viewport.following() ? 1.0 : 0.5);
            break;
        case Qt::Key_Minus:
            zoomAbout(kZoomStep, m_viewport.following() ? 1.0 : 0.5);
            break;
        case Qt::Key_Left:
            pan(-kPanStep);
            break;
        case Qt::Key_Right:
            pan(kPanStep);
            break;
        case Qt::Key_Home:
            m_viewport.reset();
            refresh();
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
    }
    event->accept();
}

void PlotView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    dataChanged();
}

}  // namespace studio
