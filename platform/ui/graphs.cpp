// Graphs: plots (one copy of the data each), axes and autoscaling, cursors in
// snap-to-point and free modes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "fileio/allocation_failure.h"
#include "platform/ui/control_attrs.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {

// A Y plot's x is its sample index. An XY plot reads the double or float copy that isDouble
// selects, and every other kind gives x1. For Y and XY plots i must lie in 0..n-1, because the
// arrays are indexed unchecked.
double Plot::x(int i) const {
    if (kind == PlotKind::Y) return i;
    if (kind == PlotKind::XY) return isDouble ? xd[i] : xf[i];
    return x1;
}

// Y and XY plots read the stored array; points, lines and text give y1.
double Plot::y(int i) const {
    if (kind == PlotKind::Y || kind == PlotKind::XY) return isDouble ? yd[i] : yf[i];
    return y1;
}

// Linear search by handle, returning null when no plot has it.
Plot* GraphState::find(int handle) {
    for (auto& p : plots)
        if (p->handle == handle) return p.get();
    return nullptr;
}

// A plot that could not have its memory: told, and left out.
int plotLeftOut(int points) {
    // Reports the failure through memoryMessage and returns UI_ERR_OUT_OF_MEMORY for the caller to
    // pass on; the plot is not added.
    memoryMessage("! Error", [points] {
        return "Not enough memory to draw a plot of " + std::to_string(points) +
               " points: it is left out of the graph. Save your work.";
    });
    return UI_ERR_OUT_OF_MEMORY;
}

namespace {

// A lookup that also requires the control to be a graph, so c->graph is used once r has been
// checked.
Found graphCtrl(int panel, int ctrl) { return lookupKind(panel, ctrl, KIND_GRAPH); }

// Finds the minimum and maximum of n values, skipping NaN. For {NaN, 2, 5} this gives 2 and 5.
// With n of 0, or only NaN, the limits stay at +inf and -inf, so any is false.
template <class T>
void bounds(const T* v, int n, double& lo, double& hi, bool& any) {
    T mn = std::numeric_limits<T>::infinity(), mx = -std::numeric_limits<T>::infinity();
    for (int i = 0; i < n; ++i) {
        T x = v[i];
        if (x < mn) mn = x;   // NaN compares false and is skipped
        if (x > mx) mx = x;
    }
    any = mn <= mx;
    lo = mn;
    hi = mx;
}

// True when no value is below the one before it. Equal neighbours are allowed, and 0 or 1 values
// count as ascending.
template <class T>
bool ascending(const T* v, int n) {
    for (int i = 1; i < n; ++i)
        if (v[i] < v[i - 1]) return false;
    return true;
}

// What one plot adds to the extent of its graph.
void addToExtent(PlotExtent& e, const Plot& p) {
    // Y and XY plots without bounds add nothing: an empty plot, or one with no non-NaN value on an
    // axis. Text plots never add anything, while points and lines always take part. Points and
    // lines widen the marks spans and data plots widen the traces spans, which axisRange treats
    // differently.
    if (!p.hasBounds && p.kind != PlotKind::Point && p.kind != PlotKind::Line) return;
    if (p.kind == PlotKind::Text) return;
    double xlo, xhi, ylo, yhi;
    if (p.kind == PlotKind::Point) {
        xlo = xhi = p.x1;
        ylo = yhi = p.y1;
    } else if (p.kind == PlotKind::Line) {
        xlo = std::min(p.x1, p.x2);
        xhi = std::max(p.x1, p.x2);
        ylo = std::min(p.y1, p.y2);
        yhi = std::max(p.y1, p.y2);
    } else {
        xlo = p.xmin;
        xhi = p.xmax;
        ylo = p.ymin;
        yhi = p.ymax;
    }
    const bool mark = p.kind == PlotKind::Point || p.kind == PlotKind::Line;
    // Each axis takes what is finite on it.
    if (std::isfinite(xlo) && std::isfinite(xhi)) (mark ? e.marksX : e.tracesX).add(xlo, xhi);
    if (std::isfinite(ylo) && std::isfinite(yhi)) (mark ? e.marksY : e.tracesY).add(ylo, yhi);
}

// The extent of the graph's plots, made again from them after a plot went.
const PlotExtent& extentOf(const GraphState& g) {
    // extent is written through a const GraphState, so it is a cache kept apart from the plots.
    // When it is not current, it is cleared and rebuilt from every plot in order.
    if (!g.extent.current) {
        g.extent = PlotExtent{};
        for (const auto& p : g.plots) addToExtent(g.extent, *p);
    }
    return g.extent;
}

// Adds a filled plot to the graph and returns its handle. Room in the vector is secured first, so
// a memory failure there leaves the graph and nextPlot unchanged. The handle is taken only after
// that.
int addPlot(int panel, int ctrl, std::unique_ptr<Plot> plot) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    GraphState& g = *c->graph;
    const int points = plot->n;
    try {
        // Room grown as push_back grows it (not one place at a time), so
        // that the push below cannot fail.
        if (g.plots.size() == g.plots.capacity()) g.plots.reserve(std::max<std::size_t>(8, 2 * g.plots.size()));
    } catch (const std::bad_alloc&) {
        return plotLeftOut(points);
    }
    // nextPlot is only incremented here, so a handle given up after a failed notice is not handed
    // to the next plot.
    plot->handle = g.nextPlot++;
    const int h = plot->handle;
    g.plots.push_back(std::move(plot));
    // The cached extent is widened in place only while it is current. A stale one is left for
    // extentOf to rebuild with this plot in it.
    if (g.extent.current) addToExtent(g.extent, *g.plots.back());
    // The front end makes its own copy; where it has no memory for it, it
    // adds nothing and the plot is taken back.
    try {
        notify(*p, *c, Change::PlotAdded, h);
    } catch (const std::bad_alloc&) {
        // The extent has already been widened by this plot, so it is marked stale rather than left
        // too wide.
        g.plots.pop_back();
        g.extent.current = false;
        return plotLeftOut(points);
    }
    return h;
}

// Copies n values into `to`, checked.
template <class T>
bool copied(std::vector<T>& to, const T* from, int n) {
    try {
        if (allocationFailureInjected()) return false;
        to.assign(from, from + n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Validates, copies and measures a Y or XY array plot, then adds it. A negative n, a null y with
// points, or a null x for an XY plot gives UI_ERR_OUT_OF_RANGE. An n of 0 adds an empty plot
// without bounds.
template <class T>
int plotArrays(int panel, int ctrl, const T* x, const T* y, int n, int style, int color, bool xy) {
    if (int r = graphCtrl(panel, ctrl).err; r < 0) return r;
    if (n < 0 || (n > 0 && !y) || (xy && n > 0 && !x)) return UI_ERR_OUT_OF_RANGE;
    // A Y plot ignores any x pointer, so nothing of x is copied or measured.
    if (!xy) x = nullptr;
    auto plot = std::make_unique<Plot>();
    plot->kind = xy ? PlotKind::XY : PlotKind::Y;
    plot->style = style;
    plot->color = color;
    plot->n = n;
    plot->isDouble = std::is_same_v<T, double>;
    if (n > 0) {
        bool anyY = false, anyX = true;
        // The run time's copy of the data: a plot it cannot hold is left out.
        bool held = false;
        // y is copied before x. If the x copy fails, the plot and its y copy are freed on return
        // and nothing is added.
        if constexpr (std::is_same_v<T, double>)
            held = copied(plot->yd, y, n) && (!x || copied(plot->xd, x, n));
        else
            held = copied(plot->yf, y, n) && (!x || copied(plot->xf, x, n));
        if (!held) return plotLeftOut(n);
        bounds(y, n, plot->ymin, plot->ymax, anyY);
        if (xy) {
            bounds(x, n, plot->xmin, plot->xmax, anyX);
            plot->xSorted = ascending(x, n);
        } else {
            // A Y plot's x runs over its indices, so n of 5 gives 0..4, and its x side never makes
            // hasBounds false.
            plot->xmin = 0;
            plot->xmax = n - 1;
        }
        plot->hasBounds = anyX && anyY;
    }
    // Array plots drawn as points get circle markers.
    if (style == PLOT_POINTS) plot->pointStyle = POINT_CIRCLE;
    return addPlot(panel, ctrl, std::move(plot));
}

// A graph's cursor: err is 0 with all set, or a negative UiError.
struct FoundCursor {
    int err = UI_OK;
    Panel* p = nullptr;
    Control* c = nullptr;
    CursorState* cs = nullptr;
};

// Cursors are numbered from 1, so cursor 1 is cursors[0]. A cursor of 0, or a number above the
// count, gives UI_ERR_OUT_OF_RANGE.
FoundCursor cursorAt(int panel, int ctrl, int cursor) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return {r};
    GraphState& g = *c->graph;
    if (cursor < 1 || cursor > static_cast<int>(g.cursors.size())) return {UI_ERR_OUT_OF_RANGE};
    return {UI_OK, p, c, &g.cursors[cursor - 1]};
}

void placeCursor(const GraphState& g, CursorState& cs, double x, double y) {
    // The cursor is detached first. Free mode, or snap mode with no finite point to reach, leaves
    // plot 0 and index -1 with the position asked for. A successful snap moves x and y onto the
    // nearest point.
    cs.plot = 0;
    cs.index = -1;
    if (cs.mode == CURSOR_SNAP) snapToPlot(g, x, y, &cs.plot, &cs.index);
    cs.x = x;
    cs.y = y;
}

// A margin above and below the data of an autoscaled y axis, as a fraction of
// its span: a flat stretch at the data's maximum or minimum (a concentration
// step, a plateau) would otherwise lie on the frame line and not be seen.
constexpr double Y_MARGIN = 0.05;

// Adds the Y_MARGIN on each side. On a log axis with a positive lower end the margin is equal in
// log space, so 1..100 becomes about 0.794..125.9. Otherwise it is linear, so 0..10 becomes
// -0.5..10.5.
void widen(double& lo, double& hi, bool log) {
    if (log && lo > 0.0) {
        const double factor = std::pow(hi / lo, Y_MARGIN);
        lo /= factor;
        hi *= factor;
    } else {
        const double pad = (hi - lo) * Y_MARGIN;
        lo -= pad;
        hi += pad;
    }
}

}  // namespace

// Manual axes, and automatic axes with no data, report the stored min and max. Automatic axes with
// data get a range computed from the plot extent.
void axisRange(const GraphState& g, int axis, double& min, double& max) {
    const AxisState& a = axis == AXIS_X ? g.x : g.y;
    min = a.min;
    max = a.max;
    if (a.mode != SCALE_AUTO) return;
    // The traces' range and the marks' (points, lines) apart: on the y axis
    // the traces get the margin, and a mark drawn inside the range shown
    // (placed from it) leaves it as it is.
    const PlotExtent& e = extentOf(g);
    const Span& traces = axis == AXIS_X ? e.tracesX : e.tracesY;
    const Span& marks = axis == AXIS_X ? e.marksX : e.marksY;
    auto spread = [](Span& s) {   // an axis needs a span
        // A flat range is opened out: all values 0 give -1..1, and all values 5 give 4.5..5.5.
        if (s.lo != s.hi) return;
        const double pad = s.lo == 0.0 ? 1.0 : std::fabs(s.lo) * 0.1;
        s.lo -= pad;
        s.hi += pad;
    };
    Span shown;
    if (axis == AXIS_X) {
        // The x range is the data's: a trace fills the width of its graph.
        shown = traces;
        if (marks.any) shown.add(marks.lo, marks.hi);
        if (!shown.any) return;
        spread(shown);
    } else {
        // Traces give the range when there are any, otherwise the marks do. Marks are added only
        // after the margin. With traces 0..10 shown as -0.5..10.5, a point at 10.3 leaves the
        // range as it is, and one at 12 makes it -0.5..12.
        shown = traces.any ? traces : marks;
        if (!shown.any) return;
        spread(shown);
        widen(shown.lo, shown.hi, a.log != 0);
        if (traces.any && marks.any) shown.add(marks.lo, marks.hi);
    }
    min = shown.lo;
    max = shown.hi;
}

// Moves x, y to the nearest finite point of any point, Y or XY plot, and does not snap to lines or
// text. Distances are measured in fractions of the shown ranges so both axes weigh the same. With
// x over 0..1000 and y over 0..1, being 10 off in x counts as much as being 0.01 off in y.
bool snapToPlot(const GraphState& g, double& x, double& y, int* plotOut, int* indexOut) {
    double xlo, xhi, ylo, yhi;
    axisRange(g, AXIS_X, xlo, xhi);
    axisRange(g, AXIS_Y, ylo, yhi);
    // An empty or reversed range counts as a span of 1, so the division stays defined.
    const double xs = xhi > xlo ? xhi - xlo : 1.0, ys = yhi > ylo ? yhi - ylo : 1.0;
    double best = std::numeric_limits<double>::infinity();
    double bx = x, by = y;
    int bplot = 0, bindex = -1;
    auto consider = [&](const Plot& p, int i) {
        double px = p.x(i), py = p.y(i);
        if (!std::isfinite(px) || !std::isfinite(py)) return;
        double dx = (px - x) / xs, dy = (py - y) / ys;
        double d = dx * dx + dy * dy;
        // The strict comparison keeps the first of equally near points, from the earlier plot or
        // the lower index.
        if (d < best) {
            best = d;
            bx = px;
            by = py;
            bplot = p.handle;
            bindex = i;
        }
    };
    for (const auto& pp : g.plots) {
        const Plot& p = *pp;
        if (p.kind == PlotKind::Point) {
            consider(p, 0);
            continue;
        }
        if ((p.kind != PlotKind::Y && p.kind != PlotKind::XY) || p.n == 0) continue;
        if (p.kind == PlotKind::Y) {
            // x = index: the nearest sample in x.
            double r = std::nearbyint(x);
            int i = r < 0 ? 0 : (r > p.n - 1 ? p.n - 1 : static_cast<int>(r));
            consider(p, i);
        } else if (p.xSorted) {
            // Binary search for the first x not below the target; only that sample and the one
            // before it are tried. For x values 0, 1, 2, 3 and a target of 1.4, lo ends at 2 and
            // indices 2 and 1 are compared.
            int lo = 0, hi = p.n;   // first index with x >= target
            while (lo < hi) {
                int mid = lo + (hi - lo) / 2;
                if (p.x(mid) < x) lo = mid + 1;
                else hi = mid;
            }
            if (lo < p.n) consider(p, lo);
            if (lo > 0) consider(p, lo - 1);
        } else {
            // Unsorted x needs every sample tried.
            for (int i = 0; i < p.n; ++i) consider(p, i);
        }
    }
    // A bplot of 0 stands for none found. In that case x and y are left as given and false is
    // returned.
    if (bplot == 0) return false;
    x = bx;
    y = by;
    if (plotOut) *plotOut = bplot;
    if (indexOut) *indexOut = bindex;
    return true;
}

// A user's drag of a cursor. It is refused when the cursor is disabled, the graph or its panel is
// dimmed, or the graph is an indicator. The cursor becomes active, and each step of the move sends
// EVENT_VAL_CHANGED with the cursor number. On release, only a hot graph gets EVENT_COMMIT.
int userMoveCursor(int panel, int ctrl, int cursor, double x, double y, bool released) {
    auto [r, p, c, cs] = cursorAt(panel, ctrl, cursor);
    if (r < 0) return r;
    if (!cs->enabled || c->dimmed || p->dimmed || c->mode == CTRL_INDICATOR) return UI_ERR_WRONG_TYPE;
    placeCursor(*c->graph, *cs, x, y);
    c->graph->activeCursor = cursor;
    notify(*p, *c, Change::Cursor, cursor);
    if (!released) dispatchEvent(*p, *c, EVENT_VAL_CHANGED, cursor, 0);
    else if (c->mode == CTRL_HOT) dispatchEvent(*p, *c, EVENT_COMMIT, cursor, 0);
    return UI_OK;
}

// value is truncated for integer attributes, so 2.9 sets precision 2. Attributes not handled here
// return ATTR_NOT_MINE with no change and no notice. Every change made is followed by an Axes
// notice, except a change of active cursor.
int graphSetAttr(Panel& p, Control& c, int attr, double value) {
    GraphState& g = *c.graph;
    const int iv = static_cast<int>(value);
    switch (attr) {
        case ATTR_XAXIS_GAIN:
            if (value == 0.0 || !std::isfinite(value)) return UI_ERR_OUT_OF_RANGE;
            g.x.gain = value;
            break;
        case ATTR_YAXIS_GAIN:
            if (value == 0.0 || !std::isfinite(value)) return UI_ERR_OUT_OF_RANGE;
            g.y.gain = value;
            break;
        case ATTR_XAXIS_OFFSET: g.x.offset = value; break;
        case ATTR_YAXIS_OFFSET: g.y.offset = value; break;
        case ATTR_XPRECISION:
        case ATTR_YPRECISION:
            // Precision must lie between 0 and 15.
            if (iv < 0 || iv > 15) return UI_ERR_OUT_OF_RANGE;
            (attr == ATTR_XPRECISION ? g.x.precision : g.y.precision) = iv;
            break;
        case ATTR_ACTIVE_CURSOR:
            if (iv < 1 || iv > static_cast<int>(g.cursors.size())) return UI_ERR_OUT_OF_RANGE;
            g.activeCursor = iv;
            return UI_OK;
        case ATTR_NUM_CURSORS:
            // The number of cursors can be read but not set.
            return UI_ERR_WRONG_TYPE;
        case ATTR_GRAPH_BGCOLOR: g.graphColor = iv; break;
        case ATTR_PLOT_BGCOLOR: g.plotColor = iv; break;
        case ATTR_YAXIS_LOG: g.y.log = iv != 0; break;
        default:
            return ATTR_NOT_MINE;
    }
    notify(p, c, Change::Axes);
    return UI_OK;
}

int graphGetAttr(Panel&, Control& c, int attr, double& value) {
    GraphState& g = *c.graph;
    switch (attr) {
        case ATTR_XAXIS_GAIN: value = g.x.gain; return UI_OK;
        case ATTR_YAXIS_GAIN: value = g.y.gain; return UI_OK;
        case ATTR_XAXIS_OFFSET: value = g.x.offset; return UI_OK;
        case ATTR_YAXIS_OFFSET: value = g.y.offset; return UI_OK;
        case ATTR_XPRECISION: value = g.x.precision; return UI_OK;
        case ATTR_YPRECISION: value = g.y.precision; return UI_OK;
        case ATTR_ACTIVE_CURSOR: value = g.activeCursor; return UI_OK;
        case ATTR_NUM_CURSORS: value = static_cast<double>(g.cursors.size()); return UI_OK;
        case ATTR_GRAPH_BGCOLOR: value = g.graphColor; return UI_OK;
        case ATTR_PLOT_BGCOLOR: value = g.plotColor; return UI_OK;
        // The log flag reads as 1 or 0.
        case ATTR_YAXIS_LOG: value = g.y.log; return UI_OK;
        default: return ATTR_NOT_MINE;
    }
}

// Only the two axis names are text attributes here; any other attribute returns ATTR_NOT_MINE.
int graphSetText(Panel& p, Control& c, int attr, const std::string& value) {
    if (attr == ATTR_XNAME) c.graph->x.name = value;
    else if (attr == ATTR_YNAME) c.graph->y.name = value;
    else return ATTR_NOT_MINE;
    notify(p, c, Change::Axes);
    return UI_OK;
}

int graphGetText(Panel&, Control& c, int attr, std::string& value) {
    if (attr == ATTR_XNAME) value = c.graph->x.name;
    else if (attr == ATTR_YNAME) value = c.graph->y.name;
    else return ATTR_NOT_MINE;
    return UI_OK;
}

}  // namespace detail

using namespace detail;

// The float and double overloads keep the caller's element type, so a float array is held as
// floats.
int plotY(int panel, int ctrl, const float* y, int n, int style, int color) {
    return plotArrays<float>(panel, ctrl, nullptr, y, n, style, color, false);
}
int plotY(int panel, int ctrl, const double* y, int n, int style, int color) {
    return plotArrays<double>(panel, ctrl, nullptr, y, n, style, color, false);
}
int plotXY(int panel, int ctrl, const float* x, const float* y, int n, int style, int color) {
    return plotArrays<float>(panel, ctrl, x, y, n, style, color, true);
}
int plotXY(int panel, int ctrl, const double* x, const double* y, int n, int style, int color) {
    return plotArrays<double>(panel, ctrl, x, y, n, style, color, true);
}

// A single marker that takes part in the extent as a mark. n is 1, so getPlotData returns one
// point. The graph lookup happens in addPlot.
int plotPoint(int panel, int ctrl, double x, double y, int pointStyle, int color) {
    auto p = std::make_unique<Plot>();
    p->kind = PlotKind::Point;
    p->style = PLOT_POINTS;
    p->pointStyle = pointStyle;
    p->color = color;
    p->n = 1;
    p->x1 = x;
    p->y1 = y;
    return addPlot(panel, ctrl, std::move(p));
}

// A line segment kept as its two ends, both of which widen the marks spans.
int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color) {
    auto p = std::make_unique<Plot>();
    p->kind = PlotKind::Line;
    p->color = color;
    p->n = 2;
    p->x1 = x1;
    p->y1 = y1;
    p->x2 = x2;
    p->y2 = y2;
    return addPlot(panel, ctrl, std::move(p));
}

// A text plot adds nothing to the extent and is never snapped to.
int plotText(int panel, int ctrl, double x, double y, const std::string& text, int color) {
    auto p = std::make_unique<Plot>();
    p->kind = PlotKind::Text;
    p->color = color;
    p->x1 = x;
    p->y1 = y;
    p->text = text;
    return addPlot(panel, ctrl, std::move(p));
}

// A plot of -1 removes every plot and empties the extent. A single handle removes that plot and
// marks the extent for rebuilding, or gives UI_ERR_NO_SUCH_PLOT if no plot has it. Cursors
// attached to removed plots are detached but keep their positions, and the notice carries the plot
// number given, -1 included.
int deleteGraphPlot(int panel, int ctrl, int plot) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    GraphState& g = *c->graph;
    if (plot == -1) {
        g.plots.clear();
        g.extent = PlotExtent{};
    } else {
        auto it = std::find_if(g.plots.begin(), g.plots.end(),
                               [&](const auto& pl) { return pl->handle == plot; });
        if (it == g.plots.end()) return UI_ERR_NO_SUCH_PLOT;
        g.plots.erase(it);
        g.extent.current = false;
    }
    for (auto& cs : g.cursors)
        if (plot == -1 || cs.plot == plot) {
            cs.plot = 0;
            cs.index = -1;
        }
    notify(*p, *c, Change::PlotRemoved, plot);
    return UI_OK;
}

int getNumGraphPlots(int panel, int ctrl, int& count) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    count = static_cast<int>(c->graph->plots.size());
    return UI_OK;
}

// The plot must exist before the attribute is checked. Only ATTR_TEXT_COLOR is accepted, and it
// sets the colour of any kind of plot.
int setPlotAttribute(int panel, int ctrl, int plot, int attr, int value) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    Plot* pl = c->graph->find(plot);
    if (!pl) return UI_ERR_NO_SUCH_PLOT;
    if (attr != ATTR_TEXT_COLOR) return UI_ERR_WRONG_TYPE;
    pl->color = value;
    notify(*p, *c, Change::PlotAttr, plot);
    return UI_OK;
}

// Returns copies as doubles, with float data widened. A line gives its two ends, and Y and XY
// plots give n points, with x running 0..n-1 for Y. Points and text give the single x1, y1.
int getPlotData(int panel, int ctrl, int plot, std::vector<double>& x, std::vector<double>& y) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    Plot* pl = c->graph->find(plot);
    if (!pl) return UI_ERR_NO_SUCH_PLOT;
    x.clear();
    y.clear();
    if (pl->kind == PlotKind::Line) {
        x = {pl->x1, pl->x2};
        y = {pl->y1, pl->y2};
        return UI_OK;
    }
    const int n = pl->kind == PlotKind::Y || pl->kind == PlotKind::XY ? pl->n : 1;
    x.resize(n);
    y.resize(n);
    for (int i = 0; i < n; ++i) {
        x[i] = pl->x(i);
        y[i] = pl->y(i);
    }
    return UI_OK;
}

// Everything is checked before anything is written. A span needs finite ends with min below max,
// so (5, 5) or (0, inf) counts as no span.
int setAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    if (axis != AXIS_X && axis != AXIS_Y) return UI_ERR_OUT_OF_RANGE;
    if (mode != SCALE_MANUAL && mode != SCALE_AUTO) return UI_ERR_OUT_OF_RANGE;
    AxisState& a = axis == AXIS_X ? c->graph->x : c->graph->y;
    const bool span = min < max && std::isfinite(min) && std::isfinite(max);
    if (mode == SCALE_MANUAL && !span) return UI_ERR_OUT_OF_RANGE;
    // Manual: the range shown. Automatic: a span given is the range shown
    // while the graph holds no data (0, 0 keeps the one it has).
    if (span) {
        a.min = min;
        a.max = max;
    }
    a.mode = mode;
    notify(*p, *c, Change::Axes);
    return UI_OK;
}

// min and max are the range shown as worked out by axisRange, which for automatic axes with data
// differs from the stored values.
int getAxisScalingMode(int panel, int ctrl, int axis, int& mode, double& min, double& max) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    if (axis != AXIS_X && axis != AXIS_Y) return UI_ERR_OUT_OF_RANGE;
    mode = (axis == AXIS_X ? c->graph->x : c->graph->y).mode;
    axisRange(*c->graph, axis, min, max);
    return UI_OK;
}

int getAxisRange(int panel, int ctrl, int axis, double& min, double& max) {
    auto [r, p, c] = graphCtrl(panel, ctrl);
    if (r < 0) return r;
    if (axis != AXIS_X && axis != AXIS_Y) return UI_ERR_OUT_OF_RANGE;
    axisRange(*c->graph, axis, min, max);
    return UI_OK;
}

// A programmatic move: it makes no enabled or dimming check, sends no events and leaves the active
// cursor unchanged.
int setGraphCursor(int panel, int ctrl, int cursor, double x, double y) {
    auto [r, p, c, cs] = cursorAt(panel, ctrl, cursor);
    if (r < 0) return r;
    placeCursor(*c->graph, *cs, x, y);
    notify(*p, *c, Change::Cursor, cursor);
    return UI_OK;
}

// Reports the position after any snap, not the one asked for.
int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y) {
    auto [r, p, c, cs] = cursorAt(panel, ctrl, cursor);
    if (r < 0) return r;
    x = cs->x;
    y = cs->y;
    return UI_OK;
}

int setCursorAttribute(int panel, int ctrl, int cursor, int attr, int value) {
    auto [r, p, c, cs] = cursorAt(panel, ctrl, cursor);
    if (r < 0) return r;
    switch (attr) {
        case ATTR_CURSOR_MODE:
            if (value != CURSOR_SNAP && value != CURSOR_FREE) return UI_ERR_OUT_OF_RANGE;
            cs->mode = value;
            // Switching to snap places the cursor again, so it jumps to the nearest point.
            // Switching to free keeps the position and the plot it was attached to.
            if (value == CURSOR_SNAP) placeCursor(*c->graph, *cs, cs->x, cs->y);
            break;
        case ATTR_CURSOR_COLOR: cs->color = value; break;
        case ATTR_CURSOR_ENABLED: cs->enabled = value != 0; break;
        case ATTR_CURSOR_STYLE:
            if (value != CURSOR_CROSSHAIR && value != CURSOR_VERTICAL) return UI_ERR_OUT_OF_RANGE;
            cs->style = value;
            break;
        case ATTR_VISIBLE: cs->visible = value != 0; break;
        default: return UI_ERR_WRONG_TYPE;
    }
    notify(*p, *c, Change::Cursor, cursor);
    return UI_OK;
}

// Flags read as 1 or 0. An unknown attribute gives UI_ERR_WRONG_TYPE and leaves value untouched.
int getCursorAttribute(int panel, int ctrl, int cursor, int attr, int& value) {
    auto [r, p, c, cs] = cursorAt(panel, ctrl, cursor);
    if (r < 0) return r;
    switch (attr) {
        case ATTR_CURSOR_MODE: value = cs->mode; break;
        case ATTR_CURSOR_COLOR: value = cs->color; break;
        case ATTR_CURSOR_ENABLED: value = cs->enabled ? 1 : 0; break;
        case ATTR_CURSOR_STYLE: value = cs->style; break;
        case ATTR_VISIBLE: value = cs->visible ? 1 : 0; break;
        default: return UI_ERR_WRONG_TYPE;
    }
    return UI_OK;
}

}  // namespace ivale::ui
