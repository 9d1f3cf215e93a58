#include "core/engine_panel.h"

#include <cstdio>

#include "analysis/analysis_state.h"
#include "analysis/wave_panel.h"
#include "core/output_trace.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

void engineShowRunText(const std::string& text) { ui::setCtrlVal(panelHandle, MAIN_RUNTEXT, text); }

void engineShowFixedStep(float step) { ui::setCtrlVal(panelHandle, MAIN_INTSTEP, step); }

void engineShowAdaptivePrecision(float precision) { ui::setCtrlVal(panelHandle, MAIN_RK5PREC, precision); }

void engineShowParameterFileMain() {
    // Empty while no parameter file was read or saved.
    ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, cfgfilename[0] ? std::string(cfgfilename) + "\n" : std::string());
}

void engineShowParameterFileSingleChannel() { ui::setCtrlVal(panelHandleSC, SC_PARFILE, cfgfilename); }

void engineShowAnalysisUnits() {
    ui::setCtrlVal(panelHandleAn, ANALYSIS_UNITS, i_analysisunits);
    showWaveUnits();
}

void enginePlotWholeTrace(bool overTheShown) {
    // The trace is the simulation's from here on: the graph's title, y axis,
    // time axis and sweep length say so, as after every other run.
    SIMULATED = 1;
    drawMainGraphTrace(fp_output, traceLength(), ui::makeColor(0, 0, 0), overTheShown);
}

}  // namespace ivale
