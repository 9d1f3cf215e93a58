// The response-analysis panel: opening and refreshing it, its settings moved
// between the panel and their globals, the labels that follow the trace's
// units, and the plot of the trace on its graph.
#pragma once

#include "shared/trace_axes.h"   // AnalysisUnitLabels, analysisUnitLabels

namespace ivale {

// Opens or refreshes the panel on the current trace ("AN"); the graph work is
// done only while a trace is present (DATAPRESENT).
void SetupAnalysisPanel();
// Reads the settings and places the graph cursors at them.
void UpdateAnalysisPanel();
// Plots the samples of the trace held (fp_output) on the analysis graph as a
// thin grey line; the plots already there stay.
int plotanalysis();
// Panel -> analysis settings (window lengths converted from ms to samples).
void GetAnValues();
// Analysis settings -> panel, with the data-file name.
void SetAnValues();
// The window lengths (samples) of the analysis and wave-average panels shown
// again in ms of the trace held, which may have another interval now: the
// windows keep their samples.
void showTraceWindowLengths();
// A trace held, released or put back (traceHeldHook): showTraceWindowLengths,
// and the fit readouts of the trace before emptied.
void showTraceHeld();
// Unit labels, fit-readout dimming and the fit-limits panel for expmodel.
void SetupAnModel();
// The line under the graph that names the results file the measurements are
// written to ("Results file: none open" for an empty or null name), so that
// it is never taken for the data file.
void showResultsFile(const char* name);

// What a window-length box shows for a count of samples: the count times the
// sample interval as typed (0.005f counts as 0.005), so that reading the box
// back gives the same count.
double windowLengthMs(int samples);

}  // namespace ivale
