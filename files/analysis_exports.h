// Export formats of the analysis and single-channel panels: the dwell-time
// histograms (bin table and ATF outline), fitted curves, one-column ATF
// interval lists, and the mean and variance of an analysed series. The
// writers take the values they write and say whether each file was saved;
// they show nothing. Files derived from a name replace the extension of its
// last path component.
#pragma once

#include <string>
#include <vector>

#include "fileio/write_result.h"

namespace ivale {

// One dwell-time histogram as exported: bins 0 to n (the histogram counts
// its largest value in bin n) and the upper edges of bins 0 to n - 1.
struct HistogramExport {
    const char* tableExtension;
    const char* outlineExtension;
    const char* tableHeading;
    const char* outlineTitle;
    const float* bins;
    const float* upperEdges;
    float min;
    float width;
    int n;
};
// Writes the bin table and the outline of each histogram beside `name`, all
// as one save: every file is written before any replaces its target, and
// all replace theirs together. The results of the files, in order, or the
// one result of the file that failed, every target as it was.
std::vector<WriteResult> writeHistogramFiles(const std::string& name, const std::vector<HistogramExport>& histograms);

// A fitted curve as a two-column ATF file: the titles "<timeTitle>" and
// "Simulated Data", then n rows of time and value.
WriteResult writeFittedCurve(const std::string& path, const char* timeTitle, const float* time, const float* value,
                             int n);

// A one-column ATF list headed "<title>" with the first n values.
WriteResult writeIntervalColumn(const std::string& path, const char* title, const float* values, int n);
// Several such lists as one save, as writeHistogramFiles writes its files.
struct IntervalColumn {
    std::string path;
    const char* title;
    const float* values;
    int n;
};
std::vector<WriteResult> writeIntervalColumns(const std::vector<IntervalColumn>& columns);

// Mean and variance per sample 1 to n (samples with a non-zero mean and a
// variance above 0.0001); an empty file when either list is missing.
WriteResult writeMeanVariance(const std::string& path, const float* mean, const float* variance, int n);

}  // namespace ivale
