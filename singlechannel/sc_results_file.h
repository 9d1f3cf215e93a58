// The single-channel rows of the results file (resultsfilename): a
// nonstationary-variance row and the summary of a dwell-time fit. A failure
// is reported and leaves the file as it was.
#pragma once

namespace ivale {

// One row of the nonstationary-variance measurement, preceded by its header
// line while RESULTSFILE is 0 (which it then sets).
void variancebackup();
// Reads the single-channel panel (GetSCFitValues), then appends the summary
// of the last dwell-time fit.
void scfitbackup();

}  // namespace ivale
