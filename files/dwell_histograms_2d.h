// Two-dimensional dwell histograms (time within the activation against
// dwell duration) as comma-separated text: one file per histogram, a row per
// bin pair with the bin centres and the count.
#pragma once

#include <string>
#include <vector>

#include "fileio/write_result.h"

namespace ivale {

struct Histogram2dExport {
    const char* extension;   // of the file named after the export's name
    const char* heading;     // first line (after "Log10:" for logarithmic bins)
    const float* counts;     // counts[p * rowStride + q]: time bin p, duration bin q
    int rowStride;
    float start, bin;        // duration bins
    int bins;
};
struct Histogram2dTimeBins {
    float start, bin;
    int bins;
    bool logarithmic;
};

// Writes each histogram beside `name`, in place of any file there, all
// together: none replaces its file before every one was written whole, and
// all replace theirs at once (fileio/safe_write.h commitTogether). The
// results of the files replaced, in order; or the one result of the file
// that failed, every file of the export as it was.
std::vector<WriteResult> writeHistograms2d(const std::string& name, const Histogram2dTimeBins& time,
                                           const std::vector<Histogram2dExport>& histograms);

}  // namespace ivale
