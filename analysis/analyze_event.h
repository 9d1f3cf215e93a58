// Analysing an event (the current trace fp_output): the measures, the
// exponential fit, the markers on the analysis graph, the automatic save and
// the next row of the results table.
#pragma once

#include "fileio/read_result.h"

namespace ivale {

struct TraceRead;

// Measures and fits the current trace, draws the markers, saves the measures
// when automatic saving is on and writes row itableposition of the results
// table (itableposition then moves on, up to the table's last row).
void AnalyzeEvent();
// The same measures, fit and markers again, without saving and without a
// table row (the table's click re-display).
void ShowEvent();
// Appends the current measures to the results file, naming it after the data
// file (and asking before appending to an existing one) on first use.
void saveanalysisresults();

// Reads episode `episode` of the current data file into `out` with the
// reader of its kind (DATATYPE 0 binary, 1 text); a file that no longer holds
// that episode is refused. Changes nothing else.
ReadResult readEpisodeTrace(int episode, TraceRead& out);
// Reads `episode` and, when it was read, makes it the current one in place
// of the trace (marked recorded, uncorrected, unfiltered), applies the
// automatic series-resistance correction when AUTORSCM is set and redraws the
// correction label and every trace graph. A refused read shows its message
// and changes nothing: currentsection, the trace and its correction stay as
// they were (false).
// `alsoShow` (when given) shows what follows from it on the panel in view.
// It commits whole: memory running out leaves the episode shown as it was,
// or the episode read whole, and says which.
bool loadEpisode(int episode, void (*alsoShow)() = nullptr);

}  // namespace ivale
