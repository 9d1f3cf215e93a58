// The trace's unit and axes. See trace_axes.h.
#include "shared/trace_axes.h"

#include <algorithm>
#include <cstdio>

#include "shared/interface_state.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/panel_hooks.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

int i_analysisunits = 1;

namespace {

const AnalysisUnitLabels unitLabels[7] = {
    {"# Channels Open", "<-gain    #Channels     gain->", "Baseline(#)", "Var (#2)", "Peak (#)",
     "Integral(#ms)", "Amp1 (#)", "Amp2 (#)", "Exp Offset (#)", "Max (#)"},
    {"Conductance (pS)", "<-gain   Conduct.(pS)   gain->", "Baseline (pS)", "Var (pS2)", "Peak (pS)",
     "Integral(pSms)", "Amp1 (pS)", "Amp2 (pS)", "Offset (pS)", "Max (pS)"},
    {"Current (pA)", "<-gain   Current (pA)   gain->", "Baseline (pA)", "Var (pA2)", "Peak (pA)",
     "Integral(pAms)", "Amp1 (pA)", "Amp2 (pA)", "Offset (pA)", "Max (pA)"},
    {"Probability (Po)", "<-gain    Probability   gain->", "Baseline (Po)", "Var (Po2)", "Peak (Po)",
     "Integral(Poms)", "Amp1 (Po)", "Amp2 (Po)", "Offset (Po)", "Max (Po)"},
    {"Voltage (uV)", "<-gain    Volt.(uV)    gain->", "Baseline (uV)", "Var (uV2)", "Peak (uV)",
     "Integral(uVms)", "Amp1 (uV)", "Amp2 (uV)", "Offset (uV)", "Max (uV)"},
    {"Voltage (mV)", "<-gain    Volt.(mV)    gain->", "Baseline (mV)", "Var (mV2)", "Peak (mV)",
     "Integral(mVms)", "Amp1 (mV)", "Amp2 (mV)", "Offset (mV)", "Max (mV)"},
    {"Current (nA)", "<-gain   Current (nA)   gain->", "Baseline (nA)", "Var (nA2)", "Peak (nA)",
     "Integral(nAms)", "Amp1 (nA)", "Amp2 (nA)", "Offset (nA)", "Max (nA)"},
};

// y-axis names of a simulated trace by output unit (i_pApS).
const char* const simulatedYNames[4] = {"Number of Channels Open", "Total Conductance pS",
                                        "Macroscopic Current pA", "Probability"};

}  // namespace

const AnalysisUnitLabels* analysisUnitLabels(int units) {
    return units >= 0 && units <= 6 ? &unitLabels[units] : nullptr;
}

void showTraceAxes() {
    if (panelHandle <= 0) return;
    // The main graph describes the trace it shows, at the interval and length
    // that trace holds; without one, the sweep the settings give.
    MainGraphTrace shown;
    const bool drawn = mainGraphTrace(shown);
    const float interval = drawn ? shown.interval : adinterval;
    const int length = drawn ? shown.length : ul_length;
    const long double sweep = static_cast<long double>(interval) * length;
    // Digits of a time axis by the sweep it spans.
    auto digits = [](long double ms) { return ms < 10.0L ? 2 : (ms < 100.0L ? 1 : 0); };
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(interval));
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XPRECISION, digits(sweep));
    // The analysis graph shows the trace held, drawn or not, at its grid.
    const TraceGrid held = heldTraceGrid();
    if (panelHandleAn > 0) {
        ui::setCtrlAttribute(panelHandleAn, ANALYSIS_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(held.interval));
        ui::setCtrlAttribute(panelHandleAn, ANALYSIS_GRAPH, ui::ATTR_XPRECISION,
                             digits(static_cast<long double>(held.interval) * held.length));
    }
    if (panelHandleStim > 0)
        ui::setCtrlAttribute(panelHandleStim, STIM_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(adinterval));
    // A graph without a trace spans the sweep the Sweep readout gives.
    auto spanSweep = [](int panel, int graph, int samples) {
        int mode = ui::SCALE_MANUAL;
        double lo = 0.0, hi = 0.0;
        if (ui::getAxisScalingMode(panel, graph, ui::AXIS_X, mode, lo, hi) == 0 && mode == ui::SCALE_AUTO)
            ui::setAxisScalingMode(panel, graph, ui::AXIS_X, ui::SCALE_AUTO, 0.0, std::max(samples, 1));
    };
    spanSweep(panelHandle, MAIN_GRAPH, length);
    if (panelHandleAn > 0) spanSweep(panelHandleAn, ANALYSIS_GRAPH, held.length);
    char text[64];
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(sweep));
    ui::setCtrlVal(panelHandle, MAIN_SWEEPLENGTH, text);

    const bool recorded = drawn ? shown.recorded : DATAPRESENT && !SIMULATED;
    const int unit = drawn ? shown.unit : (recorded ? i_analysisunits : i_pApS);
    const AnalysisUnitLabels* recordedLabels = recorded ? analysisUnitLabels(unit) : nullptr;
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_LABEL_TEXT,
                         recordedLabels ? "Recorded trace" : "Simulated response");
    const int simulatedUnit = recorded ? i_pApS : unit;
    if (recordedLabels)
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, recordedLabels->yname);
    else if (simulatedUnit >= 0 && simulatedUnit <= 3)
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, simulatedYNames[simulatedUnit]);
    // The stimulus follows the grid too (the automatic step keeps its times).
    callPanelHook(stimulusGridHook);
    callPanelHook(qPanelGridHook);
}

}  // namespace ivale
