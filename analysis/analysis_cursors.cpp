// Cursors of the analysis graph: placement by the settings, visibility,
// dragging (which edits the settings), zoom, expand, compress, full scale
// and the horizontal-cursor mode.
#include "analysis/analysis_cursors.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "platform/ui/help_callbacks.h"
#include "engine/ms_to_samples.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

constexpr int GRAPH = ANALYSIS_GRAPH;

// Buttons dimmed while the horizontal cursors are in use.
constexpr int HCURSOR_DIMMED[8] = {ANALYSIS_EXPAND,      ANALYSIS_COMPRESS,    ANALYSIS_ZOOMBUTTON,
                                   ANALYSIS_FULLSCALE,   ANALYSIS_ANALYZE,     ANALYSIS_AUTOANALYZE,
                                   ANALYSIS_ANALYZENEXT, ANALYSIS_REFRESH};
// The order must match the values array in showCursorReadouts: x1 in ms, x1 in points, y1, the
// same three for x2, then dx in ms and dy.
constexpr int CURSOR_READOUTS[8] = {ANALYSIS_X1MS, ANALYSIS_X1PTS, ANALYSIS_Y1, ANALYSIS_X2MS,
                                    ANALYSIS_X2PTS, ANALYSIS_Y2,  ANALYSIS_DXMS, ANALYSIS_DY};

double toSamples(double ms) { return msToGraphX(ms); }

// Cursors 1 to 4 each have their own layout colour; any other number, which among the window
// cursors is only 9, gets cursorcolor9.
int layoutColour(int cursor) {
    switch (cursor) {
        case 1: return cursorcolor1;
        case 2: return cursorcolor2;
        case 3: return cursorcolor3;
        case 4: return cursorcolor4;
        default: return cursorcolor9;
    }
}

// Displayed span (ms) plus the axis minimum, also in ms, against which the
// window positions are compared: a cursor beyond it lies out of view.
double viewEndMs(bool withMinimum) {
    // For example, 1000 samples shown at 0.05 ms is a 50 ms span; with the axis starting at sample
    // 200, the end with the minimum is 50 + 10 = 60 ms.
    const double span = static_cast<double>(i_analysislength) * traceInterval();
    return withMinimum ? span + analysisXMin() * traceInterval() : span;
}

// Both edges count as inside; the comparison assumes dzoomx1 <= dzoomx2, which orderZoomBox
// ensures.
bool insideZoomBox(double x) { return x >= dzoomx1 && x <= dzoomx2; }

// Puts each corner pair in ascending order, so the manual axis ranges and insideZoomBox see low
// before high.
void orderZoomBox() {
    if (dzoomy2 < dzoomy1) std::swap(dzoomy1, dzoomy2);
    if (dzoomx2 < dzoomx1) std::swap(dzoomx1, dzoomx2);
}

// Goes through the shared dtempx/dtempy, so those are overwritten; the cursor's y is ignored.
double readCursorX(int cursor) {
    ui::getGraphCursor(panelHandleAn, GRAPH, cursor, dtempx, dtempy);
    return dtempx;
}

// Sets y to the trace value whatever LOCKCURSORS holds; callers check the lock before using it.
void placeOnTrace(int cursor, double x) { ui::setGraphCursor(panelHandleAn, GRAPH, cursor, x, traceAt(x)); }

// End of a window after its end cursor was dragged to x: the count from the
// start to x, when x lies right of the start.
void dragWindowEnd(double x, float startMs, int& count) {
    // The count comes out in whole samples, from the drop point back to the start's graph x. For
    // example, a start of 10 ms at 0.1 ms per sample is x 100, and a drop at x 350.7 gives
    // trunc(250.7) = 250. A drop at or left of the start leaves the count unchanged.
    if (x * traceInterval() > startMs) count = static_cast<int>(std::trunc(x - toSamples(startMs)));
}

// A window that runs past the record is cut to end 10 samples before the end.
void cutToRecord(float startMs, int& count) {
    // For example, with 1000 samples at 0.1 ms, a start of 90 ms and a count of 200, the window
    // ends at 110 ms, past the 100 ms record. If traceSamples gives 900 for the start, the count
    // becomes 1000 - 900 - 10 = 90. A start closer to the end than that gives 0, never a negative
    // count.
    if (static_cast<double>(startMs) + static_cast<double>(count) * traceInterval() >
        static_cast<double>(traceLength()) * traceInterval())
        count = std::max(traceLength() - traceSamples(startMs) - 10, 0);
}

}  // namespace

double msToGraphX(double ms) {
    // Written as a negated comparison so that a NaN interval also returns 0 rather than dividing.
    if (!(traceInterval() > 0.0f)) return 0.0;
    // Times and the interval are held as floats: a quotient within a few
    // float steps of a whole number is that number.
    const double q = ms / traceInterval();
    // For example, 0.3 ms stored as a float, divided by a 0.1 float interval, gives a quotient
    // just beside 3. That is within 4 float epsilons times max(1, 3) of 3, so it becomes 3. A
    // quotient such as 2.5 is kept as it is.
    const double whole = std::round(q);
    constexpr double FLOAT_STEPS = 4.0 * 1.1920929e-7;
    return std::fabs(q - whole) <= FLOAT_STEPS * std::max(1.0, std::fabs(q)) ? whole : q;
}

double analysisXMin() {
    double xmin = 0.0, xmax = 0.0;
    // Only the minimum is used; the maximum is read and dropped.
    ui::getAxisRange(panelHandleAn, GRAPH, ui::AXIS_X, xmin, xmax);
    return xmin;
}

double windowCursorMs(int cursor) {
    switch (cursor) {
        case 1: return baselinepos;
        // End cursors lie count samples after their start, so their time is the start time plus
        // count times the interval. Cursor 9 and any unlisted number fall through to latencypos.
        case 2: return baselinepos + static_cast<double>(numbaselinepts) * traceInterval();
        case 3: return analysispos;
        case 4: return analysispos + static_cast<double>(numpeaksearchpts) * traceInterval();
        default: return latencypos;
    }
}

double windowCursorX(int cursor) {
    switch (cursor) {
        // The end is computed in samples, as the start's x plus the count, rather than from its
        // time. Cursor 2 therefore lies exactly numbaselinepts samples right of cursor 1, and
        // cursor 4 exactly numpeaksearchpts right of cursor 3.
        case 2: return toSamples(baselinepos) + numbaselinepts;
        case 4: return toSamples(analysispos) + numpeaksearchpts;
        default: return toSamples(windowCursorMs(cursor));
    }
}

void showWindowCursor(int cursor, bool shown) {
    const int an = panelHandleAn;
    // A hidden cursor is both transparent and disabled; a shown one is both coloured and enabled.
    ui::setCursorAttribute(an, GRAPH, cursor, ui::ATTR_CURSOR_COLOR, shown ? layoutColour(cursor) : ui::COLOR_TRANSPARENT);
    ui::setCursorAttribute(an, GRAPH, cursor, ui::ATTR_CURSOR_ENABLED, shown ? 1 : 0);
}

float traceAt(double x) {
    // The length is clamped to 1..MAXDATAPTS before subtracting, so the last index is never
    // negative, even for an empty trace.
    const int last = std::clamp(traceLength(), 1, MAXDATAPTS) - 1;
    // A NaN or infinite x reads sample 0. Negative x clamps to 0 and x past the record to the last
    // sample, so x = -3.2 reads sample 0.
    const double i = std::isfinite(x) ? std::trunc(x) : 0.0;
    return fp_output[static_cast<int>(std::clamp(i, 0.0, static_cast<double>(last)))];
}

void placeWindowCursor(int cursor, double x) {
    // Locked cursors, and the latency cursor always, sit at the height of fp_output[2] instead of
    // following the trace.
    const float y = (LOCKCURSORS || cursor == 9) ? fp_output[2] : traceAt(x);
    ui::setGraphCursor(panelHandleAn, GRAPH, cursor, x, y);
}

void placeAnalysisCursors() {
    for (int cursor : WINDOW_CURSORS) placeWindowCursor(cursor, windowCursorX(cursor));
    // The free cursors use the stored x1/x2; when locked they keep the stored y1/y2 rather than
    // taking the trace value.
    ui::setGraphCursor(panelHandleAn, GRAPH, 7, x1, LOCKCURSORS ? y1 : traceAt(x1));
    ui::setGraphCursor(panelHandleAn, GRAPH, 8, x2, LOCKCURSORS ? y2 : traceAt(x2));
}

void showWindowCursorsInView() {
    const double end = viewEndMs(true);
    for (int cursor : WINDOW_CURSORS) {
        // A cursor at or before the view end is shown only when not zoomed; one past the end is
        // hidden even while zoomed.
        if (end >= windowCursorMs(cursor)) {
            if (!ZOOM) showWindowCursor(cursor, true);
        } else {
            showWindowCursor(cursor, false);
        }
    }
}

void showCursorReadouts() {
    const int an = panelHandleAn;
    // Refreshes the global x1, y1, x2, y2 from the cursors, so later placement uses where they
    // were dragged.
    ui::getGraphCursor(an, GRAPH, 7, x1, y1);
    ui::getGraphCursor(an, GRAPH, 8, x2, y2);
    const double dt = traceInterval();
    // Graph x is in samples, so multiplying by the interval gives ms; the dx entry is (x2 - x1) ms
    // and the dy entry is y2 - y1.
    const double values[8] = {x1 * dt, x1, y1, x2 * dt, x2, y2, (x2 - x1) * dt, y2 - y1};
    for (int i = 0; i < 8; ++i) ui::setCtrlVal(an, CURSOR_READOUTS[i], values[i]);
}

// ---------------------------------------------------------------- dragging

int FxnUpdateAnalysisPlot(int, int, int event, void*, int, int) {
    // Only a commit, the end of a drag, changes anything.
    if (event != ui::EVENT_COMMIT) return 0;
    const double end = viewEndMs(true);
    for (int cursor : WINDOW_CURSORS) {
        // For cursor 2 the limit is the span alone, without the axis minimum; the others use the
        // span plus the minimum.
        const double limit = cursor == 2 ? viewEndMs(false) : end;
        // Brings back cursors inside their limit; cursors beyond it are not hidden here.
        if (limit > windowCursorMs(cursor)) showWindowCursor(cursor, true);
    }
    // A window cursor outside the zoom box is hidden; one in view takes its
    // setting from where it was dropped.
    auto outsideZoom = [](int cursor) { return ZOOM && !insideZoomBox(windowCursorX(cursor)); };

    if (outsideZoom(1)) {
        showWindowCursor(1, false);
    } else if (baselinepos < end) {
        // The dropped x in samples times the interval becomes the new start in ms; re-placing it
        // applies the height rule.
        baselinepos = static_cast<float>(readCursorX(1) * traceInterval());
        placeWindowCursor(1, windowCursorX(1));
    }
    if (outsideZoom(2)) {
        showWindowCursor(2, false);
    } else if (windowCursorMs(2) < end) {
        // The end count is taken from the drop, cut if it passes the record, and the cursor is put
        // back at start plus count.
        dragWindowEnd(readCursorX(2), baselinepos, numbaselinepts);
        cutToRecord(baselinepos, numbaselinepts);
        placeWindowCursor(2, windowCursorX(2));
    }
    if (outsideZoom(3)) {
        showWindowCursor(3, false);
    } else if (analysispos < end) {
        // Only the start moves here and the count is kept, so the stored end moves with it.
        analysispos = static_cast<float>(readCursorX(3) * traceInterval());
        const int count = numpeaksearchpts;
        // If the count was cut, cursor 4 is re-placed here. Otherwise the cursor 4 block below
        // reads the end cursor where it stands, and the count follows it.
        cutToRecord(analysispos, numpeaksearchpts);
        placeWindowCursor(3, windowCursorX(3));
        // A cut search ends where the end cursor now stands.
        if (numpeaksearchpts != count) placeWindowCursor(4, windowCursorX(4));
    }
    if (outsideZoom(4)) {
        showWindowCursor(4, false);
    } else if (windowCursorMs(4) < end) {
        // No record cut is applied to the search end here, unlike the baseline end.
        dragWindowEnd(readCursorX(4), analysispos, numpeaksearchpts);
        placeWindowCursor(4, windowCursorX(4));
    }
    if (outsideZoom(9)) {
        showWindowCursor(9, false);
    } else if (latencypos < end) {
        const double x = readCursorX(9);
        // The latency start is stored in ms. With LOCKCURSORS the cursor stays where dropped,
        // since placeOnTrace is skipped.
        latencypos = static_cast<float>(x * traceInterval());
        if (!LOCKCURSORS) placeOnTrace(9, x);
    }
    // Writes the new window settings back into the panel's boxes before the readouts are
    // refreshed.
    SetAnValues();
    showCursorReadouts();
    if (!LOCKCURSORS) {
        // Unlocked free cursors snap to the trace value at their x.
        placeOnTrace(7, x1);
        placeOnTrace(8, x2);
    }
    return 0;
}
UI_CALLBACK(FxnUpdateAnalysisPlot);

// ---------------------------------------------------------------- zoom

int AnalysisZoom(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Expand data trace within grey square.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int an = panelHandleAn;
    // Set before anything else, so SetupAnalysisPanel at the end skips Rescale and keeps the box's
    // ranges.
    ZOOM = 1;
    for (int cursor : WINDOW_CURSORS)
        if (!insideZoomBox(windowCursorX(cursor))) showWindowCursor(cursor, false);
    ui::setCtrlAttribute(an, ANALYSIS_EXPAND, ui::ATTR_DIMMED, 1);
    ui::setCtrlAttribute(an, ANALYSIS_COMPRESS, ui::ATTR_DIMMED, 1);
    // The box must be in order before it becomes the manual axis ranges and the corner cursors.
    orderZoomBox();
    for (int cursor : WINDOW_CURSORS)
        ui::setGraphCursor(an, GRAPH, cursor, windowCursorX(cursor), fp_output[2]);
    ui::setAxisScalingMode(an, GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, dzoomx1, dzoomx2);
    ui::setAxisScalingMode(an, GRAPH, ui::AXIS_Y, ui::SCALE_MANUAL, dzoomy1, dzoomy2);
    // The two corner cursors mark the box corners in the zoomed view.
    ui::setGraphCursor(an, GRAPH, 5, dzoomx1, dzoomy1);
    ui::setGraphCursor(an, GRAPH, 6, dzoomx2, dzoomy2);
    for (int cursor : WINDOW_CURSORS) {
        const double x = windowCursorX(cursor);
        // A window cursor outside the box is pinned to the nearer box edge at the fp_output[2]
        // height. For example, with the box over x 100..300, a cursor at 350 is drawn at 300 and
        // one at 40 at 100.
        if (x > dzoomx2) ui::setGraphCursor(an, GRAPH, cursor, dzoomx2, fp_output[2]);
        if (x < dzoomx1) ui::setGraphCursor(an, GRAPH, cursor, dzoomx1, fp_output[2]);
    }
    SetupAnalysisPanel();
    return 0;
}
UI_CALLBACK(AnalysisZoom);

int AnalysisExpand(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Expand abscissa from origin by 10% (maximum expansion is to 10% of original length)");
    if (event != ui::EVENT_COMMIT) return 0;
    ZOOM = 1;
    double xmin = 0.0, xmax = 0.0;
    ui::getAxisRange(panelHandleAn, GRAPH, ui::AXIS_X, xmin, xmax);
    const double width = xmax - xmin;
    // A range under 10 samples is left as it is, although ZOOM has already been set.
    if (width < 10.0) return 0;
    // Normally the right end moves in by a fifth of the width, so 0..1000 becomes 0..800. Below 13
    // samples that would fall under 10, so the range becomes exactly 10 samples: 0..12 gives
    // 0..10.
    const double newMax = width < 13.0 ? xmin + 10.0 : xmax - 0.2 * width;
    // The shown length follows the new width; dimLengthButtons dims Expand once it reaches 10.
    i_analysislength = static_cast<int>(std::trunc(newMax - xmin));
    ui::setAxisScalingMode(panelHandleAn, GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, xmin, newMax);
    SetupAnalysisPanel();
    return 0;
}
UI_CALLBACK(AnalysisExpand);

int AnalysisCompress(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Compress abscissa by 10%; cannot compress beyond original length");
    if (event != ui::EVENT_COMMIT) return 0;
    double xmin = 0.0, xmax = 0.0;
    ui::getAxisRange(panelHandleAn, GRAPH, ui::AXIS_X, xmin, xmax);
    // Widens the range to 1.2 times its width from the same left end, capped at the trace length.
    // For example, 0..800 becomes 0..960, and 0..900 on a 1000-sample trace becomes 0..1000. ZOOM
    // is not changed here.
    const double newMax = std::min(xmin + 1.2 * (xmax - xmin), static_cast<double>(traceLength()));
    i_analysislength = static_cast<int>(std::trunc(newMax - xmin));
    ui::setAxisScalingMode(panelHandleAn, GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, xmin, newMax);
    SetupAnalysisPanel();
    return 0;
}
UI_CALLBACK(AnalysisCompress);

int AnalysisFullScale(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup(
            "Replot graph showing full time range as defined by the time interval and number of data points.");
    if (event != ui::EVENT_COMMIT) return 0;
    ZOOM = 0;
    // Leaving zoom shows all five window cursors again; SetupAnalysisPanel then hides those past
    // the view.
    for (int cursor : WINDOW_CURSORS) showWindowCursor(cursor, true);
    i_analysislength = traceLength();
    orderZoomBox();
    // Both axes go back to automatic scaling, so the whole trace is drawn.
    ui::setAxisScalingMode(panelHandleAn, GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
    ui::setAxisScalingMode(panelHandleAn, GRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
    SetupAnalysisPanel();
    return 0;
}
UI_CALLBACK(AnalysisFullScale);

int HorizontalCursor(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Activate horizontal cursor for amplitude and time measurements.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int an = panelHandleAn;
    // Toggles between 0 and 1.
    HCURSORPOSITION = std::abs(HCURSORPOSITION - 1);
    const bool on = HCURSORPOSITION == 1;
    // The eight cursor readouts are visible only while the mode is on.
    for (int readout : CURSOR_READOUTS) ui::setCtrlAttribute(an, readout, ui::ATTR_VISIBLE, on ? 1 : 0);
    for (int button : HCURSOR_DIMMED) ui::setCtrlAttribute(an, button, ui::ATTR_DIMMED, on ? 1 : 0);
    ui::setCtrlAttribute(an, ANALYSIS_HCURSOR, ui::ATTR_LABEL_TEXT, on ? "__Done" : "__HCursor");
    ui::setCtrlVal(an, ANALYSIS_PEAKLEGEND, on ? "" : "Peak");
    ui::setCtrlVal(an, ANALYSIS_FITLEGEND, on ? "" : "Fit");
    ui::setCtrlVal(an, ANALYSIS_RISELEGEND, on ? "" : "Rise time");
    // The zoom-corner cursors 5 and 6 get colours while the mode is on and turn transparent when
    // it is off.
    ui::setCursorAttribute(an, GRAPH, 5, ui::ATTR_CURSOR_COLOR, on ? 0x008080 : ui::COLOR_TRANSPARENT);
    ui::setCursorAttribute(an, GRAPH, 6, ui::ATTR_CURSOR_COLOR, on ? ui::COLOR_BLUE : ui::COLOR_TRANSPARENT);
    return 0;
}
UI_CALLBACK(HorizontalCursor);

}  // namespace ivale
