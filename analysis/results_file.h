// The analysis row of the results file (resultsfilename).
#pragma once

#include <string>

namespace ivale {

// Reads the grid panel (GetKValues), then appends to the results file at
// path one row of the measures of the analysed event, preceded by the
// analysis header line when i_numanalyzedevents is below 1 or RESULTSFILE is
// 0 (which it then sets). True when the row is in the file; a failure is
// reported and leaves the file as it was.
bool measurebackup(const std::string& path);
// measurebackup to the results file in use (resultsfilename).
bool measurebackup();

}  // namespace ivale
