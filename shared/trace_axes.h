// The trace's unit and axes: the unit code of the trace on the analysis
// panel, the labels each unit code gives the graphs and readouts, and the
// time and y axes of the graphs that show the trace (main, analysis,
// stimulus), which the model, run and file commands refresh.
#pragma once

namespace ivale {

extern int i_analysisunits;      // 0 "#", 1 pS, 2 pA, 3 Po, 4 uV, 5 mV, 6 nA; 1

// y-axis name of the analysis graph and labels of the readouts for a unit
// code 0..6 (rescale: auto-rescale on); null for any other code.
struct AnalysisUnitLabels {
    const char* yname;
    const char* ynameFrozen;
    const char* baseline;
    const char* variance;
    const char* peak;
    const char* integral;
    const char* amplitude1;
    const char* amplitude2;
    const char* offset;
    const char* maximum;
};
const AnalysisUnitLabels* analysisUnitLabels(int units);

// Shows the trace's axes: the main graph's time axis, the sweep length on
// the main panel and the graph's title and y-axis name describe the trace it
// shows (main_graph.h: its interval, length, unit and kind; without one, the
// settings): a simulated response in the output unit, or a recorded trace in
// its channel's unit. The analysis graph's time axis reads in ms of the
// trace held (held_trace.h), the stimulus graph's in ms of the current
// interval, and the stimulus follows it (stimulusGridHook).
void showTraceAxes();

}  // namespace ivale
