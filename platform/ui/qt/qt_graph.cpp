// Graph view on QCustomPlot: plots (one front-end copy each, adaptive
// sampling for long traces), axes with gain/offset labels, cross-hair
// cursors that the user drags (snapping in snap mode, commit on release),
// panning and wheel zoom.
#include <qcustomplot.h>

#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <map>
#include <new>
#include <set>

#include "fileio/allocation_failure.h"
#include "platform/ui/axis_labels.h"
#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {
namespace {

// Ticks placed and labelled in displayed units (data * gain + offset) while
// the plot itself stays in data units. The labels share one number format
// that tells every tick apart, in the digits the tick spacing needs
// (axisTickLabels).
class GainTicker : public QCPAxisTicker {
public:
    double gain = 1.0, offset = 0.0;

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override {
        QCPRange shown(range.lower * gain + offset, range.upper * gain + offset);
        shown.normalize();
        QCPAxisTicker::generate(shown, locale, formatChar, precision, ticks, subTicks, nullptr);
        if (tickLabels) {
            tickLabels->clear();
            for (const std::string& label : axisTickLabels(std::vector<double>(ticks.begin(), ticks.end())))
                tickLabels->append(QString::fromStdString(label));
        }
        for (double& t : ticks) t = (t - offset) / gain;
        if (subTicks)
            for (double& t : *subTicks) t = (t - offset) / gain;
    }
};

QCPScatterStyle::ScatterShape shapeOf(int pointStyle) {
    switch (pointStyle) {
        case POINT_DOT: return QCPScatterStyle::ssDisc;
        case POINT_CIRCLE: return QCPScatterStyle::ssCircle;
        case POINT_SQUARE: return QCPScatterStyle::ssSquare;
        case POINT_CROSS: return QCPScatterStyle::ssCross;
        case POINT_DIAMOND: return QCPScatterStyle::ssDiamond;
        default: return QCPScatterStyle::ssNone;
    }
}

// The graph's copy of a plot's n points, checked: Qt's containers hand back
// no storage (and no exception) when the system has no memory for them, so
// the block is reserved and looked at before a point is written. Throws
// std::bad_alloc when it is not there; nothing is added to the graph then.
template <class Point>
QVector<Point> plotData(int n) {
    QVector<Point> data;
    if (allocationFailureInjected()) throw std::bad_alloc();
    data.reserve(n);
    if (data.capacity() < n) throw std::bad_alloc();
    data.resize(n);
    return data;
}

class GraphWidget : public QCustomPlot {
public:
    GraphWidget(QWidget* parent, int panel, int ctrl) : QCustomPlot(parent), panel_(panel), ctrl_(ctrl) {
        xTicker_ = QSharedPointer<GainTicker>::create();
        yTicker_ = QSharedPointer<GainTicker>::create();
        xAxis->setTicker(xTicker_);
        yAxis->setTicker(yTicker_);
        xAxis->setNumberFormat("f");
        yAxis->setNumberFormat("f");
        setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        setNoAntialiasingOnDrag(true);
        setPlottingHint(QCP::phFastPolylines, true);
        // No legend is shown: a plot added is not entered in it either (an
        // entry costs a search of all entries, thousands in a fit).
        setAutoAddPlottableToLegend(false);
    }

    // ---------------------------------------------------------------- sync
    void syncAll(detail::GraphState& g) {
        clearPlottables();
        clearItems();
        plottables_.clear();
        items_.clear();
        curves_.clear();
        cursors_.clear();
        // A plot the graph has no memory for is left out, and told once the
        // window is built.
        for (auto& p : g.plots) {
            try {
                addPlot(*p);
            } catch (const std::bad_alloc&) {
                QTimer::singleShot(0, [n = p->n] { detail::plotLeftOut(n); });
            }
        }
        for (size_t i = 0; i < g.cursors.size(); ++i) {
            // A crosshair tracer, or a vertical line through the cursor's x.
            QCPAbstractItem* item = nullptr;
            if (g.cursors[i].style == CURSOR_VERTICAL) {
                item = new QCPItemStraightLine(this);
            } else {
                auto* t = new QCPItemTracer(this);
                t->setStyle(QCPItemTracer::tsCrosshair);
                item = t;
            }
            item->setLayer("overlay");
            item->setSelectable(false);
            cursors_.push_back(item);
            syncCursor(g, static_cast<int>(i) + 1);
        }
        syncAxes(g);
    }

    // Adds the widget's copy of a plot whole, or nothing: where memory runs
    // out half way, what was made of it is taken away again (a plottable
    // the widget holds without the run time knowing of it would never go).
    void addPlot(const detail::Plot& p) {
        // The places that name it, made first.
        plottables_.emplace(p.handle, nullptr);
        items_.emplace(p.handle, nullptr);
        curves_.reserve(curves_.size() + 1);
        const int plottablesBefore = plottableCount(), itemsBefore = itemCount();
        try {
            addPlotWhole(p);
        } catch (...) {
            while (plottableCount() > plottablesBefore) removePlottable(plottableCount() - 1);
            while (itemCount() > itemsBefore) removeItem(itemCount() - 1);
            if (!curves_.empty() && plottables_[p.handle] == curves_.back()) curves_.pop_back();
            plottables_.erase(p.handle);
            items_.erase(p.handle);
            throw;
        }
        if (!plottables_[p.handle]) plottables_.erase(p.handle);
        if (!items_[p.handle]) items_.erase(p.handle);
    }

private:
    void addPlotWhole(const detail::Plot& p) {
        const QColor color = toQColor(p.color);
        QPen pen(color);
        pen.setWidthF(p.style == PLOT_FAT_LINE ? 2.5 : 1.0);
        switch (p.kind) {
            case detail::PlotKind::Y:
            case detail::PlotKind::XY: {
                QCPScatterStyle scatter(shapeOf(p.pointStyle), color, color, 5);
                if (p.kind == detail::PlotKind::XY && !p.xSorted) {
                    // A curve in drawing order (loops, current-voltage curves).
                    QVector<QCPCurveData> data = plotData<QCPCurveData>(p.n);
                    for (int i = 0; i < p.n; ++i) data[i] = QCPCurveData(i, p.x(i), p.y(i));
                    auto* curve = new QCPCurve(xAxis, yAxis);
                    curve->data()->set(data, true);
                    curve->setPen(pen);
                    if (p.style == PLOT_POINTS) curve->setLineStyle(QCPCurve::lsNone);
                    if (p.style == PLOT_POINTS || p.style == PLOT_CONNECTED_POINTS) curve->setScatterStyle(scatter);
                    curves_.push_back(curve);
                    plottables_[p.handle] = curve;
                    break;
                }
                QCPGraph* graph = nullptr;
                {
                    QVector<QCPGraphData> data = plotData<QCPGraphData>(p.n);
                    QCPGraphData* out = data.data();
                    if (p.kind == detail::PlotKind::Y) {
                        if (p.isDouble)
                            for (int i = 0; i < p.n; ++i) out[i] = QCPGraphData(i, p.yd[i]);
                        else
                            for (int i = 0; i < p.n; ++i) out[i] = QCPGraphData(i, p.yf[i]);
                    } else {
                        for (int i = 0; i < p.n; ++i) out[i] = QCPGraphData(p.x(i), p.y(i));
                    }
                    graph = addGraph();
                    graph->data()->set(data, true);  // shares the vector: one copy
                }
                graph->setPen(pen);
                graph->setAdaptiveSampling(true);
                graph->setAntialiased(p.n < 100000);
                switch (p.style) {
                    case PLOT_POINTS:
                        graph->setLineStyle(QCPGraph::lsNone);
                        graph->setScatterStyle(scatter);
                        break;
                    case PLOT_CONNECTED_POINTS: graph->setScatterStyle(scatter); break;
                    case PLOT_VERTICAL_BAR: graph->setLineStyle(QCPGraph::lsImpulse); break;
                    case PLOT_STEP: graph->setLineStyle(QCPGraph::lsStepLeft); break;
                    default: break;
                }
                plottables_[p.handle] = graph;
                break;
            }
            case detail::PlotKind::Point: {
                QCPGraph* graph = addGraph();
                graph->addData(p.x1, p.y1);
                graph->setLineStyle(QCPGraph::lsNone);
                graph->setScatterStyle(QCPScatterStyle(shapeOf(p.pointStyle == POINT_NONE ? POINT_DOT
                                                                                          : p.pointStyle),
                                                       color, color, 6));
                plottables_[p.handle] = graph;
                break;
            }
            case detail::PlotKind::Line: {
                auto* line = new QCPItemLine(this);
                line->start->setCoords(p.x1, p.y1);
                line->end->setCoords(p.x2, p.y2);
                line->setPen(pen);
                items_[p.handle] = line;
                break;
            }
            case detail::PlotKind::Text: {
                auto* text = new QCPItemText(this);
                text->position->setCoords(p.x1, p.y1);
                text->setText(QString::fromStdString(p.text));
                text->setColor(color);
                text->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
                items_[p.handle] = text;
                break;
            }
        }
    }

public:
    void removePlot(int handle) {
        if (handle == -1) {
            // Every plottable is a plot's (the cursors are items): all go at
            // once, not one search of the graph's list each.
            clearPlottables();
            for (auto& [h, it] : items_) removeItem(it);
            plottables_.clear();
            items_.clear();
            curves_.clear();
            passedOver_.clear();
            return;
        }
        if (auto it = plottables_.find(handle); it != plottables_.end()) {
            std::erase(curves_, it->second);
            removePlottable(it->second);
            plottables_.erase(it);
        }
        if (auto it = items_.find(handle); it != items_.end()) {
            removeItem(it->second);
            items_.erase(it);
        }
    }

    // Brings the plots, axes and cursors in line with the run time's graph
    // at once, after changes that were not shown one by one: plots that went
    // are taken away, new ones added in their order, and with `recolour`
    // every plot shows its colour as it stands. Returns the plots the graph
    // had no memory for (nothing of them is added). During long work a graph
    // given more traces between two showings than a screen can take in (a
    // fit draws every trial over the others) shows the newest
    // kNewestTracesShown of them; the others are passed over until the work
    // has ended, when the graph is made again with every plot in its order.
    static constexpr std::size_t kNewestTracesShown = 16;
    std::vector<const detail::Plot*> catchUpWith(detail::GraphState& g, bool recolour, bool duringWork) {
        std::set<int> live;
        for (const auto& p : g.plots) live.insert(p->handle);
        std::erase_if(passedOver_, [&live](int h) { return !live.count(h); });
        std::vector<int> gone;
        for (const auto& [h, object] : plottables_)
            if (!live.count(h)) gone.push_back(h);
        for (const auto& [h, object] : items_)
            if (!live.count(h)) gone.push_back(h);
        if (gone.size() == plottables_.size() + items_.size() || (!duringWork && !passedOver_.empty())) {
            removePlot(-1);
        } else {
            for (int h : gone) removePlot(h);
        }
        std::vector<const detail::Plot*> fresh;
        std::size_t freshTraces = 0;
        for (const auto& p : g.plots) {
            if (plottables_.count(p->handle) || items_.count(p->handle)) {
                if (recolour) recolor(*p);
            } else if (!passedOver_.count(p->handle)) {
                fresh.push_back(p.get());
                freshTraces += isTrace(*p);
            }
        }
        std::size_t toPass = duringWork && freshTraces > kNewestTracesShown ? freshTraces - kNewestTracesShown : 0;
        std::vector<const detail::Plot*> leftOut;
        for (const detail::Plot* p : fresh) {
            if (toPass > 0 && isTrace(*p)) {
                passedOver_.insert(p->handle);
                --toPass;
                continue;
            }
            try {
                addPlot(*p);
            } catch (const std::bad_alloc&) {
                leftOut.push_back(p);
            }
        }
        syncAxes(g);
        for (int i = 1; i <= static_cast<int>(g.cursors.size()); ++i) syncCursor(g, i);
        return leftOut;
    }

    bool passedOver() const { return !passedOver_.empty(); }
    static bool isTrace(const detail::Plot& p) {
        return p.kind == detail::PlotKind::Y || p.kind == detail::PlotKind::XY;
    }

    void recolor(const detail::Plot& p) {
        const QColor color = toQColor(p.color);
        if (auto it = plottables_.find(p.handle); it != plottables_.end()) {
            QPen pen = it->second->pen();
            pen.setColor(color);
            it->second->setPen(pen);
        }
        if (auto it = items_.find(p.handle); it != items_.end()) {
            if (auto* line = qobject_cast<QCPItemLine*>(it->second)) line->setPen(QPen(color));
            if (auto* text = qobject_cast<QCPItemText*>(it->second)) text->setColor(color);
        }
    }

    void syncAxes(detail::GraphState& g) {
        double lo, hi;
        detail::axisRange(g, AXIS_X, lo, hi);
        xAxis->setRange(lo, hi);
        detail::axisRange(g, AXIS_Y, lo, hi);
        if (g.y.log) {
            // A logarithmic axis shows the positive part of the range.
            if (hi <= 0) hi = 1.0;
            if (lo <= 0) lo = hi * 1e-6;
            if (yAxis->scaleType() != QCPAxis::stLogarithmic) {
                yAxis->setScaleType(QCPAxis::stLogarithmic);
                yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
                yAxis->setNumberFormat("gb");
            }
        } else if (yAxis->scaleType() != QCPAxis::stLinear) {
            yAxis->setScaleType(QCPAxis::stLinear);
            yAxis->setTicker(yTicker_);
            yAxis->setNumberFormat("f");
        }
        yAxis->setRange(lo, hi);
        xAxis->setLabel(QString::fromStdString(g.x.name));
        yAxis->setLabel(QString::fromStdString(g.y.name));
        xTicker_->gain = g.x.gain;
        xTicker_->offset = g.x.offset;
        yTicker_->gain = g.y.gain;
        yTicker_->offset = g.y.offset;
        xAxis->setNumberPrecision(g.x.precision);
        yAxis->setNumberPrecision(g.y.precision);
        setBackground(toQColor(g.graphColor));
        axisRect()->setBackground(toQColor(g.plotColor));
        const QColor grid = (g.plotColor & 0xFFFFFF) < 0x808080 ? QColor(90, 90, 90) : QColor(200, 200, 200);
        for (QCPAxis* a : {xAxis, yAxis}) {
            QPen gp(grid, 0, Qt::DotLine);
            a->grid()->setPen(gp);
        }
    }

    void syncCursor(detail::GraphState& g, int index) {
        if (index < 1 || index > static_cast<int>(cursors_.size())) return;
        const detail::CursorState& cs = g.cursors[index - 1];
        QCPAbstractItem* item = cursors_[index - 1];
        const QPen pen(toQColor(cs.color), index == g.activeCursor ? 1.5 : 1.0);
        if (auto* t = qobject_cast<QCPItemTracer*>(item)) {
            t->position->setCoords(cs.x, cs.y);
            t->setPen(pen);
        } else if (auto* line = qobject_cast<QCPItemStraightLine*>(item)) {
            line->point1->setCoords(cs.x, cs.y);
            line->point2->setCoords(cs.x, cs.y + 1.0);
            line->setPen(pen);
        }
        item->setVisible(cs.visible && !isTransparent(cs.color));
    }

    // The view the graph is drawn for: it is drawn when the views show
    // their changes (showLater).
    void setOwner(ControlView* owner) { owner_ = owner; }
    void queueReplot() {
        drawWanted_ = true;
        if (owner_) showLater(*owner_);
    }
    bool drawWanted() const { return drawWanted_; }

    // Draws the graph now; one that is not shown is drawn once it is.
    void replotShown() {
        drawWanted_ = false;
        stale_ = !isVisible();
        if (!stale_) replot(QCustomPlot::rpRefreshHint);
    }

protected:
    // A window being laid out resizes its graphs several times before it is
    // shown; each replot would make new paint buffers of the new size. One
    // queued replot draws the size the graph ends up with.
    void resizeEvent(QResizeEvent*) override {
        setViewport(rect());
        queueReplot();
    }

    // Changes made while the graph was hidden are drawn when it shows.
    void showEvent(QShowEvent* ev) override {
        QCustomPlot::showEvent(ev);
        if (stale_) replotShown();
    }

    // ---------------------------------------------------------------- mouse
    void mousePressEvent(QMouseEvent* ev) override {
        if (ev->button() == Qt::LeftButton) {
            dragging_ = cursorNear(ev->position());
            if (dragging_) {
                ev->accept();
                return;
            }
        }
        QCustomPlot::mousePressEvent(ev);
    }

    void mouseMoveEvent(QMouseEvent* ev) override {
        if (dragging_) {
            moveCursor(ev->position(), false);
            return;
        }
        QCustomPlot::mouseMoveEvent(ev);
    }

    void mouseReleaseEvent(QMouseEvent* ev) override {
        if (dragging_) {
            moveCursor(ev->position(), true);
            dragging_ = 0;
            return;
        }
        QCustomPlot::mouseReleaseEvent(ev);
        rangesToRunTime();
    }

    void wheelEvent(QWheelEvent* ev) override {
        QCustomPlot::wheelEvent(ev);
        rangesToRunTime();
    }

    void mouseDoubleClickEvent(QMouseEvent* ev) override {
        QCustomPlot::mouseDoubleClickEvent(ev);
        if (ev->button() != Qt::LeftButton || cursorNear(ev->position())) return;
        // Back to autoscaling on both axes.
        detail::Panel* p;
        detail::Control* c;
        if (detail::lookupKind(panel_, ctrl_, KIND_GRAPH, p, c) != UI_OK) return;
        c->graph->x.mode = SCALE_AUTO;
        c->graph->y.mode = SCALE_AUTO;
        detail::notify(*p, *c, Change::Axes);
    }

private:
    detail::Control* control() const {
        detail::Panel* p;
        detail::Control* c;
        return detail::lookupKind(panel_, ctrl_, KIND_GRAPH, p, c) == UI_OK ? c : nullptr;
    }

    // The draggable cursor whose lines pass within a few pixels, 0 if none.
    int cursorNear(QPointF pos) const {
        detail::Control* c = control();
        if (!c || c->dimmed || c->mode == CTRL_INDICATOR) return 0;
        const auto& cs = c->graph->cursors;
        int best = 0;
        double bestDist = 6.0;
        for (size_t i = 0; i < cs.size(); ++i) {
            if (!cs[i].enabled || !cs[i].visible || isTransparent(cs[i].color)) continue;
            const double dx = std::abs(xAxis->coordToPixel(cs[i].x) - pos.x());
            const double dy = std::abs(yAxis->coordToPixel(cs[i].y) - pos.y());
            const double d = cs[i].style == CURSOR_VERTICAL ? dx : std::min(dx, dy);
            if (d <= bestDist) {
                bestDist = d;
                best = static_cast<int>(i) + 1;
            }
        }
        return best;
    }

    void moveCursor(QPointF pos, bool released) {
        const double x = xAxis->pixelToCoord(pos.x()), y = yAxis->pixelToCoord(pos.y());
        detail::userMoveCursor(panel_, ctrl_, dragging_, x, y, released);
    }

    // The user panned or zoomed: the run time's range is what is shown.
    void rangesToRunTime() {
        detail::Control* c = control();
        if (!c) return;
        const QCPRange xr = xAxis->range(), yr = yAxis->range();
        double xlo, xhi, ylo, yhi;
        detail::axisRange(*c->graph, AXIS_X, xlo, xhi);
        detail::axisRange(*c->graph, AXIS_Y, ylo, yhi);
        if (xr.lower != xlo || xr.upper != xhi) {
            c->graph->x.mode = SCALE_MANUAL;
            c->graph->x.min = xr.lower;
            c->graph->x.max = xr.upper;
        }
        if (yr.lower != ylo || yr.upper != yhi) {
            c->graph->y.mode = SCALE_MANUAL;
            c->graph->y.min = yr.lower;
            c->graph->y.max = yr.upper;
        }
    }

    int panel_, ctrl_;
    ControlView* owner_ = nullptr;
    int dragging_ = 0;
    bool stale_ = false;        // changed while hidden: not drawn since
    bool drawWanted_ = false;   // a change waits to be drawn
    QSharedPointer<GainTicker> xTicker_, yTicker_;
    std::map<int, QCPAbstractPlottable*> plottables_;
    std::map<int, QCPAbstractItem*> items_;
    std::vector<QCPAbstractPlottable*> curves_;
    std::vector<QCPAbstractItem*> cursors_;
    std::set<int> passedOver_;   // traces not shown during long work
};

class GraphView : public ControlView {
public:
    GraphView(Panel& p, Control& c, QWidget* parent) : ControlView(p, c) {
        plot_ = new GraphWidget(parent, panel_, ctrl_);
        plot_->setOwner(this);
        makeCaption(c, parent);
        installClickFilter(plot_, panel_, ctrl_);
        syncCommon(c);
        plot_->syncAll(*c.graph);
        plot_->queueReplot();
    }
    ~GraphView() override {
        if (plot_) plot_->setOwner(nullptr);
    }
    QWidget* widget() const override { return plot_; }

    // Plots, axes and cursors change many times a second in long work (a
    // fit draws every trial): they are shown when the graph is drawn.
    bool showsLater(Change what) const override {
        return what == Change::PlotAdded || what == Change::PlotRemoved || what == Change::PlotAttr ||
               what == Change::Axes || what == Change::Cursor;
    }
    void changedMeanwhile(const Control&, Change what, int) override {
        behind_ = true;
        recolour_ = recolour_ || what == Change::PlotAttr;
    }
    void showNow(Control& c) override {
        if (!plot_) return;
        // After the work, traces passed over during it are shown, every
        // plot in its order.
        if (passedOver_ && !isBusy()) behind_ = true;
        const bool changed = behind_;
        catchUp(c);
        if (changed || plot_->drawWanted()) plot_->replotShown();
        passedOver_ = plot_->passedOver();
        if (passedOver_) showWhenWorkEnds(*this);
    }

    void sync(Control& c, Change what, int a, int, int, int) override {
        detail::GraphState& g = *c.graph;
        // A change to the plots, axes or cursors is in what the graph
        // catches up with.
        if (behind_ && showsLater(what)) {
            catchUp(c);
            plot_->queueReplot();
            return;
        }
        switch (what) {
            case Change::PlotAdded:
                if (detail::Plot* p = g.find(a)) plot_->addPlot(*p);
                plot_->syncAxes(g);
                break;
            case Change::PlotRemoved:
                plot_->removePlot(a);
                plot_->syncAxes(g);
                break;
            case Change::PlotAttr:
                if (detail::Plot* p = g.find(a)) plot_->recolor(*p);
                break;
            case Change::Cursor:
                for (int i = 1; i <= static_cast<int>(g.cursors.size()); ++i) plot_->syncCursor(g, i);
                break;
            case Change::Axes:
                plot_->syncAxes(g);
                for (int i = 1; i <= static_cast<int>(g.cursors.size()); ++i) plot_->syncCursor(g, i);
                break;
            default:
                syncCommon(c);
        }
        plot_->queueReplot();
    }

private:
    void catchUp(Control& c) {
        if (!plot_ || !behind_) return;
        const std::vector<const detail::Plot*> leftOut = plot_->catchUpWith(*c.graph, recolour_, isBusy());
        behind_ = recolour_ = false;
        // A plot the graph has no memory for is told and taken out of the
        // graph, as when it is drawn at once: the graph holds what it shows.
        std::vector<int> handles;
        for (const detail::Plot* p : leftOut) {
            detail::plotLeftOut(p->n);
            handles.push_back(p->handle);
        }
        for (int h : handles) deleteGraphPlot(panel_, ctrl_, h);
    }

    QPointer<GraphWidget> plot_;
    bool behind_ = false, recolour_ = false;   // changes not shown yet
    bool passedOver_ = false;                  // traces not shown during long work
};

}  // namespace

std::unique_ptr<ControlView> makeGraphView(Panel& p, Control& c, QWidget* parent) {
    return std::make_unique<GraphView>(p, c, parent);
}

}  // namespace ivale::ui::qt
