// Results files (*.res): comma-separated records appended to a results file,
// one per call: a variance row, an analysis row of the response measures, or
// the summary of a dwell-time fit. Each writer opens, writes and closes the
// file in one call and shows nothing; a file that cannot be opened, or a
// write that fails, leaves the file as it was and is said in the result.
#pragma once

#include <string>

#include "fileio/write_result.h"

namespace ivale {

// One row of the nonstationary-variance measurement.
struct VarianceRow {
    std::string dataFile;   // written in double quotes, quotes in it doubled
    int episode = 0;
    float baseline = 0, baselineVariance = 0, meanCurrent = 0, meanVariance = 0;
};
// Appends the row, preceded by its header line when `header` is set.
WriteResult appendVarianceRow(const std::string& path, bool header, const VarianceRow& row);

// One row of the measures of an analysed event.
struct MeasureRow {
    std::string dataFile;
    int episode = 0, event = 0;
    double riseLatency = 0, peakLatency = 0, amplitude = 0, riseTime = 0, slope = 0;
    int model = 0;   // the exponential fit: 1 or 3 one exponential, 2 two, 0 none
    double tau1 = 0, tau2 = 0, amplitude1 = 0, amplitude2 = 0, offset = 0, goodnessOfFit = 0;
    double integral = 0, coastline = 0, baseline = 0, baselineVariance = 0, fracDecay = 0, fracWidth = 0;
};
// Appends the row, preceded by the analysis header line when `header` is set.
WriteResult appendMeasureRow(const std::string& path, bool header, const MeasureRow& row);

// The summary of a dwell-time fit.
struct DwellFitSummary {
    int histogram = 0;   // 0 open, 1 closed, 2 miscellaneous times; any other: no title
    float taus[6] = {}, areas[6] = {};
    bool used[6] = {};
    int fittedEvents = 0;
    float predictedEvents = 0;
    double likelihood = 0;
};
WriteResult appendDwellFitSummary(const std::string& path, const DwellFitSummary& fit);

}  // namespace ivale
