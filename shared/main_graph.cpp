// The traces on the main panel's graph and what they hold. See main_graph.h.
#include "shared/main_graph.h"

#include <algorithm>

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "shared/trace_display.h"

namespace ivale {

namespace {

MainGraphTrace lastDrawn;
bool anyDrawn = false;

bool graphHoldsPlots() {
    int plots = 0;
    return panelHandle > 0 && ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots) == ui::UI_OK && plots > 0;
}

// The trace about to be drawn: the interval of the trace held and its unit.
MainGraphTrace traceInPlace(int length) {
    MainGraphTrace t;
    t.interval = traceInterval();
    t.length = length;
    t.recorded = DATAPRESENT && !SIMULATED;
    t.unit = t.recorded ? i_analysisunits : i_pApS;
    return t;
}

}  // namespace

bool mainGraphTrace(MainGraphTrace& shown) {
    if (!anyDrawn || !graphHoldsPlots()) return false;
    shown = lastDrawn;
    return true;
}

void drawMainGraphTrace(const float* values, int length, int color, bool overTheShown) {
    if (panelHandle <= 0) return;
    length = std::clamp(length, 0, MAXDATAPTS);
    const MainGraphTrace next = traceInPlace(length);
    MainGraphTrace shown;
    const bool keep = overTheShown && mainGraphTrace(shown) && shown.interval == next.interval &&
                      shown.unit == next.unit;
    if (!keep) ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    if (length > 0) {
        // A trace the graph has no memory for is told and left out (the
        // trace held stays as it is): the graph shows what it showed.
        if (ui::plotY(panelHandle, MAIN_GRAPH, values, length, ui::PLOT_THIN_LINE, color) > 0) {
            lastDrawn = next;
            anyDrawn = true;
        } else if (!keep) {
            anyDrawn = false;
        }
    } else if (!keep) {
        anyDrawn = false;
    }
    showTraceAxes();
    showTraceIntervalBoxes();
}

void clearMainGraph() {
    if (panelHandle > 0) ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    anyDrawn = false;
    showTraceAxes();
    showTraceIntervalBoxes();
}

}  // namespace ivale
