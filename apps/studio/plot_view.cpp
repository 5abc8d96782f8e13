#include "apps/studio/plot_view.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "apps/studio/colours.h"
#include "apps/studio/core/si_prefix.h"
#include "apps/studio/core/time_ticks.h"
#include "apps/studio/core/value_ticks.h"

namespace studio {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kPanStep = 0.1;
constexpr double kMarkSize = 11.0;  // px, the over-range triangles
constexpr double kDotSize = 7.0;    // px, a lone reading
constexpr double kSwatch = 12.0;    // px, the key's samples
// Category labels must differ; equal tick texts ("12:00" on two days) are told apart by
// zero-width spaces.
const QChar kZeroWidth(0x200B);

bool darkPalette(const QPalette& palette) {
    return palette.color(QPalette::Base).lightnessF() < 0.5;
}

int utcOffsetAt(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
}

}  // namespace

PlotView::PlotView(const PlotStore& store, QWidget* parent)
    : QChartView(new QChart, parent),
      m_store(store),
      m_now([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    setObjectName("plotView");
    setRenderHint(QPainter::Antialiasing, false);
    setFocusPolicy(Qt::StrongFocus);
    setDragMode(QGraphicsView::NoDrag);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundVisible(true);
    // The legend of Qt Charts would list every line; the key above the plot names only what
    // needs a name, and room for it is kept so that the plot does not jump.
    c->legend()->hide();
    c->setMargins(QMargins(4, 6 + static_cast<int>(QFontMetricsF(font()).height()), 8, 4));
    const auto makeKey = [&](KeyEntry& entry, QAbstractGraphicsShapeItem* swatch,
                             const QString& text) {
        entry.swatch = swatch;
        entry.text = new QGraphicsSimpleTextItem(text, c);
        entry.swatch->setVisible(false);
        entry.text->setVisible(false);
    };
    makeKey(m_keyNoLink, new QGraphicsRectItem(0, 0, kSwatch, kSwatch, c), tr("No link"));
    makeKey(m_keyNoReply, new QGraphicsRectItem(0, 0, kSwatch, kSwatch, c), tr("No reply"));
    makeKey(m_keyOverRange,
            new QGraphicsPolygonItem(QPolygonF({QPointF(kSwatch / 2, 0), QPointF(kSwatch, kSwatch),
                                                QPointF(0, kSwatch)}),
                                     c),
            tr("Over range (OL)"));

    m_timeAxis = new QCategoryAxis(this);
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_timeAxis->setTitleText(tr("Time"));
    m_valueAxis = new QValueAxis(this);
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    c->addAxis(m_timeAxis, Qt::AlignBottom);
    c->addAxis(m_valueAxis, Qt::AlignLeft);

    const auto attach = [&](QAbstractSeries* series) {
        c->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
    };
    const auto makeAreas = [&](std::vector<QAreaSeries*>& areas, const QString& name) {
        for (int i = 0; i < kMostGaps; ++i) {
            auto* area = new QAreaSeries(new QLineSeries(this), new QLineSeries(this));
            area->setName(name);
            area->setPen(Qt::NoPen);
            attach(area);
            areas.push_back(area);
        }
    };
    makeAreas(m_gapAreas, tr("No link"));
    makeAreas(m_silenceAreas, tr("No reply"));
    for (int i = 0; i < kMostLines; ++i) {
        auto* line = new QLineSeries(this);
        line->setPointsVisible(false);
        attach(line);
        m_lines.push_back(line);
    }
    m_dots = new QScatterSeries(this);
    m_dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_dots->setMarkerSize(kDotSize);
    attach(m_dots);
    m_overRange = new QScatterSeries(this);
    m_overRange->setName(tr("Over range (OL)"));
    m_overRange->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    m_overRange->setMarkerSize(kMarkSize);
    attach(m_overRange);
    m_overRangeText = new QScatterSeries(this);
    m_overRangeText->setMarkerSize(1.0);
    m_overRangeText->setPointLabelsFormat(tr("OL"));
    m_overRangeText->setPointLabelsVisible(true);
    m_overRangeText->setPointLabelsClipping(false);
    attach(m_overRangeText);
    applyPalette();

    m_refreshTimer.setSingleShot(true);
    // The chart's items move with every refresh; an index of them would be rebuilt each time.
    scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_dirty && !m_paused) refresh();
    });
    m_clockTimer.setInterval(kClockIntervalMs);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] {
        if (!m_paused) refresh();
    });
    refresh();
}

void PlotView::dataChanged() {
    m_dirty = true;
    if (m_paused) return;
    // A new function is shown from its first reading on; after a quiet time the reading is
    // drawn at once; else with the next refresh.
    const PlotSeries* current = m_store.currentSeries();
    const bool newFunction = current && (!m_shownKey || !(current->key == *m_shownKey));
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshIntervalMs;
    if (newFunction || since >= kRefreshIntervalMs) {
        m_refreshTimer.stop();
        refresh();
        return;
    }
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start(static_cast<int>(kRefreshIntervalMs - since));
}

void PlotView::setPaused(bool paused) {
    m_paused = paused;
    if (!paused && m_dirty) refresh();
}

void PlotView::setCapturing(bool capturing) {
    if (m_capturing == capturing) return;
    m_capturing = capturing;
    if (capturing)
        m_clockTimer.start();
    else
        m_clockTimer.stop();
    if (!m_paused) refresh();
}

void PlotView::setClock(std::function<std::int64_t()> now) {
    m_now = std::move(now);
}

QString PlotView::valueAxisTitle() const {
    return m_valueAxis->titleText();
}

QStringList PlotView::timeTickLabels() const {
    QStringList labels = m_timeLabels;
    for (QString& label : labels) label.remove(kZeroWidth);
    return labels;
}

QList<qint64> PlotView::timeTickTimes() const {
    return m_timeTicks;
}

QColor PlotView::lineColor() const {
    return m_lines.front()->pen().color();
}

QColor PlotView::labelColor() const {
    return m_valueAxis->labelsBrush().color();
}

QColor PlotView::backgroundColor() const {
    return chart()->backgroundBrush().color();
}

void PlotView::applyPalette() {
    const QPalette& p = palette();
    const bool dark = darkPalette(p);
    const QColor window = p.color(QPalette::Window);
    const QColor base = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::WindowText);
    const QColor plotText = p.color(QPalette::Text);
    QChart* c = chart();
    setBackgroundBrush(window);
    c->setBackgroundBrush(window);
    c->setBackgroundPen(Qt::NoPen);
    c->setPlotAreaBackgroundBrush(base);
    c->setPlotAreaBackgroundPen(QPen(mixColours(base, plotText, 0.45), 1.0));
    c->setTitleBrush(text);
    c->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_timeAxis),
                                static_cast<QAbstractAxis*>(m_valueAxis)}) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePen(QPen(mixColours(window, text, 0.55), 1.0));
        axis->setGridLinePen(QPen(mixColours(base, plotText, 0.16), 1.0));
        axis->setShadesVisible(false);
    }
    QPen pen(dark ? QColor(110, 180, 255) : QColor(20, 90, 200));
    pen.setWidthF(1.5);
    for (QLineSeries* line : m_lines) line->setPen(pen);
    m_dots->setColor(pen.color());
    m_dots->setBorderColor(pen.color());

    const QColor warning = dark ? QColor(255, 120, 100) : QColor(200, 30, 30);
    m_overRange->setColor(warning);
    m_overRange->setBorderColor(dark ? QColor(255, 200, 190) : QColor(120, 0, 0));
    m_overRangeText->setColor(Qt::transparent);
    m_overRangeText->setBorderColor(Qt::transparent);
    m_overRangeText->setPointLabelsColor(warning);

    // No link: a solid tint. No reply: a hatch of another hue, so the kinds differ in more than
    // colour; the legend names both.
    const QColor noLink = dark ? QColor(255, 90, 90, 70) : QColor(220, 60, 60, 55);
    QColor noReply = dark ? QColor(240, 190, 70) : QColor(170, 110, 0);
    noReply.setAlpha(dark ? 150 : 140);
    for (QAreaSeries* area : m_gapAreas) {
        area->setBrush(noLink);
        area->setPen(Qt::NoPen);
    }
    for (QAreaSeries* area : m_silenceAreas) {
        area->setBrush(QBrush(noReply, Qt::BDiagPattern));
        area->setPen(Qt::NoPen);
    }
    const QPen keyPen(mixColours(window, text, 0.6), 1.0);
    m_keyNoLink.swatch->setBrush(noLink);
    m_keyNoReply.swatch->setBrush(QBrush(noReply, Qt::BDiagPattern));
    m_keyOverRange.swatch->setBrush(warning);
    for (KeyEntry* entry : {&m_keyNoLink, &m_keyNoReply, &m_keyOverRange}) {
        entry->swatch->setPen(entry == &m_keyOverRange ? m_overRange->pen() : keyPen);
        entry->text->setBrush(text);
        entry->text->setFont(font());
    }
}

void PlotView::layOutKey() {
    // Right-aligned above the plot area, in the room kept by the chart's top margin.
    const QRectF area = chart()->plotArea();
    double right = area.right();
    for (KeyEntry* entry : {&m_keyOverRange, &m_keyNoReply, &m_keyNoLink}) {
        if (!entry->text->isVisible()) continue;
        const QRectF textBox = entry->text->boundingRect();
        const double y = area.top() - textBox.height() - 3.0;
        entry->text->setPos(right - textBox.width(), y);
        entry->swatch->setPos(right - textBox.width() - kSwatch - 4.0,
                              y + (textBox.height() - kSwatch) / 2.0);
        right -= textBox.width() + kSwatch + 16.0;
    }
}

void PlotView::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyPalette();
        dataChanged();
    }
}

int PlotView::shadeStretches(const std::deque<PlotGap>& stretches, std::vector<QAreaSeries*>& areas,
                             double low, double high) {
    int drawn = 0;
    std::size_t slot = 0;
    std::int64_t now = m_store.lastTime().value_or(m_range.t1);
    if (m_capturing) now = std::max(now, m_now());
    for (auto it = stretches.rbegin(); it != stretches.rend() && slot < areas.size(); ++it) {
        const std::int64_t from = it->from;
        const std::int64_t to = std::max(it->to.value_or(now), from + 1);
        if (to < m_range.t0) break;
        if (from > m_range.t1) continue;
        QAreaSeries* area = areas[slot++];
        area->upperSeries()->replace({QPointF(from, high), QPointF(to, high)});
        area->lowerSeries()->replace({QPointF(from, low), QPointF(to, low)});
        ++drawn;
    }
    for (; slot < areas.size(); ++slot) {
        if (areas[slot]->upperSeries()->count() == 0) continue;
        areas[slot]->upperSeries()->clear();
        areas[slot]->lowerSeries()->clear();
    }
    return drawn;
}

void PlotView::updateTimeAxis() {
    const QFontMetricsF metrics(m_timeAxis->labelsFont());
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
    const double width = chart()->plotArea().width();
    const int most = std::clamp(static_cast<int>(width / (labelWidth * 1.7)), 2, 8);
    const TimeTicks ticks = timeTicks(m_range.t0, m_range.t1, most, utcOffsetAt);
    QStringList labels;
    QList<qint64> times;
    for (const TimeTick& tick : ticks.ticks) {
        QString label = QString::fromStdString(tick.label);
        while (labels.contains(label)) label += kZeroWidth;
        labels.append(label);
        times.append(tick.t);
    }
    m_timeAxis->setRange(static_cast<qreal>(m_range.t0), static_cast<qreal>(m_range.t1));
    if (labels == m_timeLabels && times == m_timeTicks) return;
    for (const QString& old : m_timeAxis->categoriesLabels()) m_timeAxis->remove(old);
    const qint64 start = std::min<qint64>(m_range.t0, times.value(0, m_range.t0)) - 1;
    m_timeAxis->setStartValue(static_cast<qreal>(start));
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_timeAxis->append(labels[i], static_cast<qreal>(times[i]));
    m_timeLabels = labels;
    m_timeTicks = times;
}

void PlotView::refresh() {
    m_dirty = false;
    m_sinceRefresh.start();
    // The clock redraws only when nothing else did for its interval.
    if (m_capturing) m_clockTimer.start();
    const PlotSeries* current = m_store.currentSeries();
    if (current) m_shownKey = current->key;
    if (m_store.series().empty()) m_shownKey.reset();

    // Following, the range starts with the shown function's first point still held and ends
    // with the latest data, or with "now" while capturing.
    std::optional<std::int64_t> first = m_store.firstTime();
    if (m_shownKey) {
        for (const PlotSeries& s : m_store.series()) {
            if (s.key == *m_shownKey && !s.empty()) {
                first = m_store.point(s.first).t;
                break;
            }
        }
    }
    std::optional<std::int64_t> last = m_store.lastTime();
    if (m_capturing) {
        const std::int64_t now = m_now();
        last = last ? std::max(*last, now) : now;
        if (!first) first = now - PlotViewport::kEmptySpanMs;
    }
    // Nothing held yet: the minute up to now, not one in 1970.
    if (!last) {
        last = m_now();
        first = *last - PlotViewport::kEmptySpanMs;
    }
    m_range = m_viewport.range(first, last);
    const QRectF plotArea = chart()->plotArea();
    const int columns = std::max(16, static_cast<int>(plotArea.width()));

    // The runs of the shown function that reach into the range, newest first, and the finest
    // resolution among them.
    std::vector<std::vector<PlotPoint>> reduced;
    std::optional<int> resolution;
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
            if (it->resolution && (!resolution || *it->resolution < *resolution))
                resolution = it->resolution;
            for (const PlotPoint& p : reduced.back()) {
                if (p.t < m_range.t0 || p.t > m_range.t1 || p.overRange()) continue;
                low = std::min(low, p.v);
                high = std::max(high, p.v);
            }
        }
    }
    const bool any = std::isfinite(low);
    const SiPrefix prefix = m_shownKey && any
                                ? siPrefixFor(std::max(std::abs(low), std::abs(high)), m_shownKey->unit)
                                : SiPrefix{};
    const int prefixExponent = static_cast<int>(std::lround(std::log10(prefix.factor)));
    std::optional<int> shownResolution;
    if (resolution) shownResolution = *resolution + prefixExponent;
    const int mostValueTicks = std::clamp(static_cast<int>(plotArea.height() / 40.0), 3, 8);
    const ValueTicks ticks =
        valueTicks(any ? std::optional(low * prefix.factor) : std::nullopt,
                   any ? std::optional(high * prefix.factor) : std::nullopt, shownResolution,
                   mostValueTicks);
    // Qt Charts lays out every tick at each change: a wider range with the old, finer step
    // (or the reverse) would make thousands of them for a moment. A coarser step goes first.
    const bool coarser = ticks.step > m_valueAxis->tickInterval();
    if (coarser) m_valueAxis->setTickInterval(ticks.step);
    if (m_valueAxis->min() != ticks.low || m_valueAxis->max() != ticks.high)
        m_valueAxis->setRange(ticks.low, ticks.high);
    if (!coarser && m_valueAxis->tickInterval() != ticks.step) m_valueAxis->setTickInterval(ticks.step);
    if (m_valueAxis->tickAnchor() != ticks.first) m_valueAxis->setTickAnchor(ticks.first);
    const QString format = QStringLiteral("%.%1f").arg(ticks.decimals);
    if (m_valueAxis->labelFormat() != format) m_valueAxis->setLabelFormat(format);
    m_valueStep = ticks.step;
    m_valueDecimals = ticks.decimals;

    // Each run cut at its over-range marks into pieces: lines, or dots for a lone reading;
    // the marks at the top edge, one a pixel column, "OL" at the first of each bunch.
    const double msPerPixel = static_cast<double>(m_range.t1 - m_range.t0) /
                              std::max(1.0, plotArea.width());
    const double valuePerPixel = (ticks.high - ticks.low) / std::max(1.0, plotArea.height());
    const double markY = ticks.high - (kMarkSize / 2.0 + 1.0) * valuePerPixel;
    // Point labels sit above their point: the point goes low enough for "OL" to stand under
    // the marks.
    const double textHeight = QFontMetricsF(m_overRangeText->pointLabelsFont()).height();
    const double textY = ticks.high - (kMarkSize + textHeight + 5.0) * valuePerPixel;
    std::vector<QList<QPointF>> pieces;  // newest first
    QList<QPointF> dots;
    std::vector<std::int64_t> marks;
    for (const std::vector<PlotPoint>& run : reduced) {
        std::size_t end = run.size();
        // Back to front, so that the newest pieces come first.
        for (std::size_t i = run.size(); i-- > 0;) {
            if (!run[i].overRange() && i > 0) continue;
            const std::size_t from = run[i].overRange() ? i + 1 : i;
            if (end > from) {
                QList<QPointF> piece;
                piece.reserve(static_cast<qsizetype>(end - from));
                for (std::size_t k = from; k < end; ++k)
                    piece.append(QPointF(static_cast<qreal>(run[k].t), run[k].v * prefix.factor));
                if (piece.size() == 1)
                    dots.append(piece.front());
                else
                    pieces.push_back(std::move(piece));
            }
            if (run[i].overRange() && run[i].t >= m_range.t0 && run[i].t <= m_range.t1)
                marks.push_back(run[i].t);
            end = i;
        }
    }
    std::sort(marks.begin(), marks.end());
    QList<QPointF> markPoints;
    QList<QPointF> textPoints;
    double lastMark = -INFINITY;
    double lastText = -INFINITY;
    for (std::int64_t t : marks) {
        const double x = static_cast<double>(t);
        if (x - lastMark < msPerPixel) continue;
        // A new bunch: more than a mark's width from the last mark, room for its text.
        if (x - lastMark > kMarkSize * msPerPixel && x - lastText > 30.0 * msPerPixel) {
            textPoints.append(QPointF(x, textY));
            lastText = x;
        }
        markPoints.append(QPointF(x, markY));
        lastMark = x;
    }
    m_overRange->replace(markPoints);
    m_overRangeText->replace(textPoints);
    m_dots->replace(dots);
    m_drawnOverRange = static_cast<int>(markPoints.size());
    m_drawnDots = static_cast<int>(dots.size());
    m_drawnPoints = m_drawnDots;
    m_drawnLines = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        QLineSeries* line = m_lines[i];
        if (i >= pieces.size()) {
            if (line->count() > 0) line->clear();
            continue;
        }
        line->replace(pieces[i]);
        m_drawnPoints += static_cast<int>(pieces[i].size());
        ++m_drawnLines;
    }

    updateTimeAxis();
    QString title;
    if (m_shownKey && current) {
        title = QString::fromStdString(current->name());
        const QString unit = QString::fromStdString(prefix.symbol + m_shownKey->unit);
        if (!unit.isEmpty()) title += QStringLiteral(" [%1]").arg(unit);
    }
    if (m_valueAxis->titleText() != title) m_valueAxis->setTitleText(title);

    // The times without a link and without a reply, shaded over the whole height.
    m_drawnGaps = shadeStretches(m_store.gaps(), m_gapAreas, ticks.low, ticks.high);
    m_drawnSilences = shadeStretches(m_store.silences(), m_silenceAreas, ticks.low, ticks.high);
    const std::pair<KeyEntry*, bool> shown[] = {{&m_keyNoLink, m_drawnGaps > 0},
                                                {&m_keyNoReply, m_drawnSilences > 0},
                                                {&m_keyOverRange, m_drawnOverRange > 0}};
    for (const auto& [entry, visible] : shown) {
        entry->swatch->setVisible(visible);
        entry->text->setVisible(visible);
    }
    layOutKey();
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
    std::optional<std::int64_t> last = m_store.lastTime();
    if (m_capturing) last = last ? std::max(*last, m_now()) : m_now();
    m_viewport.pan(m_range, fraction, last);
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
