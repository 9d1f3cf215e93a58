// What the simulation engine shows on the panels while and after it runs,
// apart from progress and stop (core/run_progress.h): the run text, the
// integration-step controls it changes, the parameter-file boxes and the
// analysis units ring it refreshes, and the plot of a multi-subunit trace.
#pragma once

#include <string>

namespace ivale {

void engineShowRunText(const std::string& text);
// The fixed-step and adaptive-precision controls after the integrator changed
// the step or relaxed the precision.
void engineShowFixedStep(float step);
void engineShowAdaptivePrecision(float precision);
// The main panel's parameter-file box (cfgfilename and a line break; empty
// while there is no parameter file) and the single-channel panel's.
void engineShowParameterFileMain();
void engineShowParameterFileSingleChannel();
// The unit rings of the analysis and waveform-average panels show
// i_analysisunits and i_waveanalysisunits, the waveform-average graph's y
// axis names its unit.
void engineShowAnalysisUnits();
// Multi-subunit runs and a restored trace: the main graph labelled as a
// simulated response (showTraceAxes: title, y axis, time axis, sweep
// length), and fp_output plotted black at the sample interval, over the
// traces shown when `overTheShown` (and they have its interval and unit),
// else in their place.
void enginePlotWholeTrace(bool overTheShown);

}  // namespace ivale
