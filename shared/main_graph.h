// The traces on the main panel's graph and what they hold. Every trace is
// drawn there by sample index, the graph's time axis turning samples into ms:
// the graph keeps the sample interval and length (those of the trace held,
// held_trace.h), unit and kind (recorded or simulated) of the trace drawn
// last, and its time axis, title, y axis and the Sweep readout describe that
// trace (showTraceAxes, trace_axes.h), also when the settings have changed
// the interval or the length since (a parameter file read). A trace of another interval or another unit is
// never drawn on the axes of the traces shown: the graph starts afresh for
// it, and its axes then name the new trace.
#pragma once

#include "shared/held_trace.h"

namespace ivale {

struct MainGraphTrace {
    float interval = 0.0f;   // ms per sample
    int length = 0;          // samples
    int unit = 0;            // unit code of the analysis panel: 0 "#", 1 pS, 2 pA, 3 Po, 4 uV, 5 mV, 6 nA
    bool recorded = false;   // read from a data file (not simulated)
};

// The trace the main graph shows (the one drawn last); false while it shows
// none.
bool mainGraphTrace(MainGraphTrace& shown);

// Draws `length` samples of `values` (the trace held, fp_output) on the main
// graph in `color`, at the interval of the trace held, in the unit of the trace
// (i_pApS for a simulated trace, i_analysisunits for a recorded one). With
// `overTheShown` the traces shown stay when they have the same interval and
// unit; otherwise the graph starts afresh. The axes, the Sweep readout and
// the interval boxes of the panels that act on the trace then follow it.
void drawMainGraphTrace(const float* values, int length, int color, bool overTheShown);

// Deletes every trace of the main graph; its axes then follow the settings.
void clearMainGraph();

}  // namespace ivale
