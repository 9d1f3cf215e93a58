// Results files (*.res): comma-separated records appended to
// resultsfilename, one per call: a variance row, an analysis row of the
// response measures, or the summary of a dwell-time fit.
#pragma once

namespace ivale {

// One row of the nonstationary-variance measurement, preceded by its header
// line while RESULTSFILE is 0 (which it then sets).
void variancebackup();
// Reads the grid panel (GetKValues), then appends one row of the measures of
// the analysed event, preceded by the analysis header line when
// i_numanalyzedevents is below 1 or RESULTSFILE is 0 (which it then sets).
// True when the row is in the file; a failure is reported and leaves the
// file as it was.
bool measurebackup();
// Reads the single-channel panel (GetSCFitValues), then appends the summary
// of the last dwell-time fit.
void scfitbackup();

}  // namespace ivale
