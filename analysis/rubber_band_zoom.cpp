// Rubber-band zoom of the analysis graph: dragging along the time strip
// (under the graph) or the amplitude strip (beside it) draws a band; on
// release the graph's axis zooms to the part of its range the band covers.
// A drag is tracked by the strip's timer, which runs only while it lasts.
#include "analysis/rubber_band_zoom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// trackBand keeps each pair ordered, low not above high, whichever way the drag goes; startDrag
// zeroes both.
int xZoomMin = 0, xZoomMax = 0;   // band on the time strip, pixels from its left edge
int yZoomMin = 0, yZoomMax = 0;   // band on the amplitude strip, pixels from its top edge

// Only a band wider than 5 pixels zooms; 5 pixels or fewer leave the axes alone.
constexpr int MIN_BAND_PIXELS = 5;
constexpr double MIN_ZOOM_SAMPLES = 10.0;

int ctrlSize(int control, int attr) {
    int v = 0;
    ui::getCtrlAttribute(panelHandleAn, control, attr, v);
    return v;
}

// The pen position set here is the drag's anchor, which the timer callbacks read back with
// canvasGetPenPosition. Enabling the timer starts the tracking.
void startDrag(int strip, int timer, int& low, int& high) {
    low = high = 0;
    ui::setCtrlAttribute(panelHandleAn, timer, ui::ATTR_ENABLED, 1);
    int x = 0, y = 0, left = 0, right = 0;
    ui::getRelativeMouseState(panelHandleAn, strip, x, y, left, right);
    ui::canvasSetPenPosition(panelHandleAn, strip, x, y);
}

// One tick of a drag along one axis of a strip. `mouse` and `anchor` are the
// coordinates along the drag, `extent` the strip's size along it, `across`
// its size across. Returns true when the button was released.
bool trackBand(int strip, int timer, int mouse, int anchor, int extent, int across, bool vertical,
               int& low, int& high, bool released) {
    const int an = panelHandleAn;
    auto band = [&](int from, int to) -> ui::Rect {
        return vertical ? ui::Rect{from, 0, to - from, across} : ui::Rect{0, from, across, to - from};
    };
    if (released) {
        // A release erases the band and stops the timer, which ends the drag.
        ui::canvasClear(an, strip, ui::Rect{0, 0, -1, -1});
        ui::setCtrlAttribute(an, timer, ui::ATTR_ENABLED, 0);
        return true;
    }
    // Only the parts of the old band that the new one no longer covers are erased. With anchor 50,
    // an old band of 50..120 and the mouse now at 90, the span 90..120 is cleared and 50..90 is
    // drawn.
    if (anchor < mouse) {
        if (low < anchor) ui::canvasClear(an, strip, band(low, anchor));
        if (mouse < high) ui::canvasClear(an, strip, band(mouse, high));
        // The band is clamped to the strip: the far side to its extent here, and the near side to
        // 0 below.
        mouse = std::min(mouse, extent);
        ui::canvasDrawRect(an, strip, band(anchor, mouse), true);
        low = anchor;
        high = mouse;
    } else {
        if (anchor < high) ui::canvasClear(an, strip, band(anchor, high));
        if (low < mouse) ui::canvasClear(an, strip, band(low, mouse));
        if (mouse < 1) mouse = 0;
        ui::canvasDrawRect(an, strip, band(mouse, anchor), true);
        low = mouse;
        high = anchor;
    }
    return false;
}

}  // namespace

int ZoomInX() {
    const int an = panelHandleAn;
    double xmin = 0.0, xmax = 0.0;
    ui::getAxisRange(an, ANALYSIS_GRAPH, ui::AXIS_X, xmin, xmax);
    const int width = ctrlSize(ANALYSIS_TIMESTRIP, ui::ATTR_WIDTH);
    if (width <= 0) return 0;
    // Band pixels map linearly onto the current axis range: a width of 400, a range of 0..2000 and
    // a band of 100..200 give 500..1000.
    dzoomx1 = static_cast<double>(xZoomMin) / width * (xmax - xmin) + xmin;
    dzoomx2 = static_cast<double>(xZoomMax) / width * (xmax - xmin) + xmin;
    // A band under 10 x units returns 0 without rescaling the axis.
    if (dzoomx2 - dzoomx1 < MIN_ZOOM_SAMPLES) return 0;

    ZOOM = 1;
    ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, dzoomx1, dzoomx2);
    // The analysis length is the zoomed width, truncated: 500 in the example above.
    i_analysislength = static_cast<int>(std::trunc(dzoomx2 - dzoomx1));

    // Window cursors left or right of the new range are pulled just inside it.
    const double dt = traceInterval();
    auto pull = [&](bool leftEdge) {
        // Cursors are placed one unit inside the range, not on its edge.
        const double edge = leftEdge ? dzoomx1 + 1.0 : dzoomx2 - 1.0;
        auto beyond = [&](double x) { return leftEdge ? x < dzoomx1 : x > dzoomx2; };
        if (beyond(msToGraphX(baselinepos))) {
            baselinepos = static_cast<float>(edge * dt);
            ui::setCtrlVal(an, ANALYSIS_BASELINEPOS, baselinepos);
            placeWindowCursor(1, edge);
        }
        // The window end is its start plus its length. Its start has just been pulled, so the
        // length is cut to reach the edge. A baseline starting at 600 with 500 points, zoomed to
        // 500..1000, ends at 1100 and is shortened to trunc(999 - 600) = 399.
        if (beyond(msToGraphX(baselinepos) + numbaselinepts)) {
            numbaselinepts = static_cast<int>(std::trunc(edge - msToGraphX(baselinepos)));
            ui::setCtrlVal(an, ANALYSIS_BASELINELEN, windowLengthMs(numbaselinepts));
            placeWindowCursor(2, edge);
        }
        if (beyond(msToGraphX(analysispos))) {
            analysispos = static_cast<float>(edge * dt);
            ui::setCtrlVal(an, ANALYSIS_ANALYSISPOS, analysispos);
            placeWindowCursor(3, edge);
        }
        if (beyond(msToGraphX(analysispos) + numpeaksearchpts)) {
            numpeaksearchpts = static_cast<int>(std::trunc(edge - msToGraphX(analysispos)));
            ui::setCtrlVal(an, ANALYSIS_PEAKSEARCHLEN, windowLengthMs(numpeaksearchpts));
            placeWindowCursor(4, edge);
        }
        // Only the latency cursor moves; latencypos itself is left unchanged.
        if (beyond(msToGraphX(latencypos))) placeWindowCursor(9, edge);
    };
    // With no sample interval, the windows are not pulled at all.
    if (dt > 0.0) {
        pull(true);
        pull(false);
    }
    SetupAnalysisPanel();
    return 1;
}

int ZoomInY() {
    const int an = panelHandleAn;
    double ymin = 0.0, ymax = 0.0;
    ui::getAxisRange(an, ANALYSIS_GRAPH, ui::AXIS_Y, ymin, ymax);
    const int height = ctrlSize(ANALYSIS_AMPSTRIP, ui::ATTR_HEIGHT);
    // A strip with no height zooms nothing but still reports 1.
    if (height <= 0) return 1;
    // Pixels count down from the strip's top while the axis rises. With a height of 200, a range
    // of -10..10 and a band of 50..100, this gives 0 and 5, and the swap orders them as 0..5.
    dzoomy2 = static_cast<double>(height - yZoomMax) / height * (ymax - ymin) + ymin;
    dzoomy1 = static_cast<double>(height - yZoomMin) / height * (ymax - ymin) + ymin;
    if (dzoomy2 < dzoomy1) std::swap(dzoomy1, dzoomy2);
    ZOOM = 1;
    ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_MANUAL, dzoomy1, dzoomy2);
    SetupAnalysisPanel();
    return 1;
}

int StartZoomDraw(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_LEFT_CLICK)
        startDrag(ANALYSIS_TIMESTRIP, ANALYSIS_XZOOMTIMER, xZoomMin, xZoomMax);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Click and drag to zoom the x-axis to the highlighted area");
    return 0;
}
UI_CALLBACK(StartZoomDraw);

int StartYAxisZoom(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_LEFT_CLICK)
        startDrag(ANALYSIS_AMPSTRIP, ANALYSIS_YZOOMTIMER, yZoomMin, yZoomMax);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Click and drag to zoom the y-axis to the highlighted area");
    return 0;
}
UI_CALLBACK(StartYAxisZoom);

int SetXAxisZoom(int, int, int event, void*, int, int) {
    // Only timer ticks track the drag; the timer runs only between startDrag and the release.
    if (event != ui::EVENT_TIMER_TICK) return 0;
    const int an = panelHandleAn, strip = ANALYSIS_TIMESTRIP;
    int mx = 0, my = 0, left = 0, right = 0, ax = 0, ay = 0;
    ui::getRelativeMouseState(an, strip, mx, my, left, right);
    ui::canvasGetPenPosition(an, strip, ax, ay);
    const bool released = !left;
    // ZoomInX runs only on the tick that sees the release, and only when the band is wide enough.
    if (trackBand(strip, ANALYSIS_XZOOMTIMER, mx, ax, ctrlSize(strip, ui::ATTR_WIDTH),
                  ctrlSize(strip, ui::ATTR_HEIGHT), false, xZoomMin, xZoomMax, released) &&
        xZoomMax - xZoomMin > MIN_BAND_PIXELS)
        ZoomInX();
    return 0;
}
UI_CALLBACK(SetXAxisZoom);

int SetYAxisZoom(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_TIMER_TICK) return 0;
    const int an = panelHandleAn, strip = ANALYSIS_AMPSTRIP;
    int mx = 0, my = 0, left = 0, right = 0, ax = 0, ay = 0;
    ui::getRelativeMouseState(an, strip, mx, my, left, right);
    ui::canvasGetPenPosition(an, strip, ax, ay);
    const bool released = !left;
    if (trackBand(strip, ANALYSIS_YZOOMTIMER, my, ay, ctrlSize(strip, ui::ATTR_HEIGHT),
                  ctrlSize(strip, ui::ATTR_WIDTH), true, yZoomMin, yZoomMax, released) &&
        yZoomMax - yZoomMin > MIN_BAND_PIXELS)
        ZoomInY();
    return 0;
}
UI_CALLBACK(SetYAxisZoom);

int SetZoomMouseCursor(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_TIMER_TICK) return 0;
    // The cursor shape is managed only while currentpanel is "AN", in any case, and exactly two
    // characters long.
    if (std::toupper(static_cast<unsigned char>(currentpanel[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(currentpanel[1])) != 'N' || currentpanel[2] != '\0')
        return 0;
    const int an = panelHandleAn;
    int tx = 0, ty = 0, ax = 0, ay = 0, left = 0, right = 0;
    ui::getRelativeMouseState(an, ANALYSIS_TIMESTRIP, tx, ty, left, right);
    ui::getRelativeMouseState(an, ANALYSIS_AMPSTRIP, ax, ay, left, right);
    auto inside = [](int x, int y, int control) {
        return x >= 0 && y >= 0 && x < ctrlSize(control, ui::ATTR_WIDTH) && y < ctrlSize(control, ui::ATTR_HEIGHT);
    };
    int shape = ui::CURSOR_ARROW;
    // The amplitude strip is tested only when the mouse lies left of or above the time strip's
    // origin, so the time strip wins wherever both apply.
    if (tx >= 0 && ty >= 0) {
        if (inside(tx, ty, ANALYSIS_TIMESTRIP)) shape = ui::CURSOR_HSIZE;
    } else if (inside(ax, ay, ANALYSIS_AMPSTRIP)) {
        shape = ui::CURSOR_VSIZE;
    }
    // Anywhere outside both strips, the cursor goes back to the arrow.
    ui::setMouseCursor(shape);
    return 0;
}
UI_CALLBACK(SetZoomMouseCursor);

}  // namespace ivale
