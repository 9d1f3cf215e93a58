// The single-channel rows of the results file (resultsfilename): a
// nonstationary-variance row and the summary of a dwell-time fit. A failure
// is reported and leaves the file as it was.
#pragma once

#include <string>

namespace ivale {

// One row of the nonstationary-variance measurement appended to the results
// file at path, preceded by its header line while RESULTSFILE is 0 (which it
// then sets). True when the row is in the file.
bool variancebackup(const std::string& path);
// Reads the single-channel panel (GetSCFitValues), then appends the summary
// of the last dwell-time fit to the results file at path. True when it is in
// the file.
bool scfitbackup(const std::string& path);
// The same, to the results file in use (resultsfilename).
void variancebackup();
void scfitbackup();

}  // namespace ivale
