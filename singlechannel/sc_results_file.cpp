// The single-channel rows of the results file. See sc_results_file.h.
#include "singlechannel/sc_results_file.h"

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "shared/files_state.h"
#include "files/results_files.h"
#include "shared/interface_state.h"
#include "shared/io_error.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "singlechannel/variance_state.h"

namespace ivale {

// Writes to resultsfilename and drops the success flag.
void variancebackup() { variancebackup(resultsfilename); }

bool variancebackup(const std::string& path) {
    // The header line is written only while RESULTSFILE is 0. The flag is set only after a
    // successful append, so after a failed first write the next try still writes the header.
    const bool header = RESULTSFILE == 0;
    const VarianceRow row{datafilename, currentsection, baseline, baselinevariance, f_meancurrent, f_meanvariance};
    if (!showWriteResult(appendVarianceRow(path, header, row))) return false;
    if (header) RESULTSFILE = 1;
    return true;
}

void scfitbackup() { scfitbackup(resultsfilename); }

bool scfitbackup(const std::string& path) {
    // Reads the panel first, so the summary holds the values shown there.
    GetSCFitValues();
    DwellFitSummary fit;
    fit.histogram = i_workinghistogram;
    // These tables map components 1..6 to indexes 0..5 of the summary.
    const float* const taus[] = {&sc_tau1, &sc_tau2, &sc_tau3, &sc_tau4, &sc_tau5, &sc_tau6};
    const float* const areas[] = {&sc_area1, &sc_area2, &sc_area3, &sc_area4, &sc_area5, &sc_area6};
    const int* const used[] = {&sc_tau1onoff, &sc_tau2onoff, &sc_tau3onoff, &sc_tau4onoff, &sc_tau5onoff,
                               &sc_tau6onoff};
    for (int c = 0; c < 6; ++c) {
        fit.taus[c] = *taus[c];
        fit.areas[c] = *areas[c];
        fit.used[c] = *used[c] != 0;
    }
    fit.fittedEvents = i_scnumfitevents;
    fit.predictedEvents = sc_predictedevents;
    fit.likelihood = sc_likelihood;
    return showWriteResult(appendDwellFitSummary(path, fit));
}

}  // namespace ivale
