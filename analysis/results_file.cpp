// The analysis row of the results file. See results_file.h.
#include "analysis/results_file.h"

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/files_state.h"
#include "files/results_files.h"
#include "model/grid_model.h"
#include "shared/interface_state.h"
#include "shared/io_error.h"

namespace ivale {

// The results file in use is resultsfilename as it stands at the call; the overload below takes
// the path explicitly.
bool measurebackup() { return measurebackup(resultsfilename); }

bool measurebackup(const std::string& path) {
    GetKValues();
    MeasureRow row;
    row.dataFile = datafilename;
    row.episode = currentsection;
    // The event number written is i_numanalyzedevents as it stands at the call; this function does
    // not change it.
    row.event = i_numanalyzedevents;
    row.riseLatency = riselatency;
    row.peakLatency = peaklatency;
    // Amplitude is stored relative to the baseline: an fpeak of 5.0 over a baseline of 1.5 gives
    // 3.5.
    row.amplitude = fpeak - baseline;
    row.riseTime = risetime;
    row.slope = slope;
    row.model = expmodel;
    row.tau1 = tau1;
    row.tau2 = tau2;
    row.amplitude1 = amplitude1;
    row.amplitude2 = amplitude2;
    row.offset = offset;
    row.goodnessOfFit = goodnessoffit;
    row.integral = integral;
    row.coastline = f_coastline;
    row.baseline = baseline;
    row.baselineVariance = baselinevariance;
    row.fracDecay = fdecay;
    row.fracWidth = f_halfwidth;
    const bool header = i_numanalyzedevents < 1 || RESULTSFILE == 0;
    if (!showWriteResult(appendMeasureRow(path, header, row))) return false;
    // RESULTSFILE is set only after the write succeeds, so a failed first write makes the next
    // call try the header again.
    if (header) RESULTSFILE = 1;
    return true;
}

}  // namespace ivale
