// Correlations between successive dwell times: conditional open-time lists
// from DWT files and the Wald-Wolfowitz runs test on the working open-time
// list, on the correlations panel.
#pragma once

namespace ivale {

// Results of a runs test of the first n values split at the critical time
// (a value equal to it counts as long).
struct RunsTestResult {
    float numLong;
    float numShort;
    int runs;
    float mean;     // expected number of runs
    float sigma;    // its standard deviation; 0 when undefined
    float z;
};
RunsTestResult runsTestOf(const float* values, int n, float critical);

// Runs test on f_opentimes (f_numopens entries) at f_criticalcorrelation;
// writes the results text box of the correlations panel and sets numruns.
// Returns 1 when results were written, 0 when the standard deviation is 0
// (all intervals on one side, or fewer than two): the box then says why no
// test was made.
int runstest();

}  // namespace ivale
