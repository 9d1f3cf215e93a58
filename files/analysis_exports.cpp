// Export formats of the analysis and single-channel panels (see
// analysis_exports.h).
#include "files/analysis_exports.h"

#include <cstdio>

#include "fileio/file_names.h"
#include "fileio/safe_write.h"

namespace ivale {

namespace {

constexpr const char* ATF_TWO_COLUMNS = "ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n";
constexpr const char* ATF_ONE_COLUMN = "ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n";

}  // namespace

std::vector<WriteResult> writeHistogramFiles(const std::string& name, const HistogramExport& h) {
    std::vector<WriteResult> results;
    const int n = h.n < 0 ? 0 : h.n;
    {
        ReplacingFile out(derivedFileName(name, h.tableExtension), "w");
        if (!out.isOpen()) return {WriteResult::openFailure(out)};
        std::fputs(h.tableHeading, out.fp());
        // Bins 0 to n: the histogram counts its largest value in bin n.
        for (int i = 0; i <= n; ++i)
            out.printf("%.6e,%.6e,%.6e\n", h.min + static_cast<float>(i) * h.width,
                       h.min + static_cast<float>(i + 1) * h.width, h.bins[i]);
        results.push_back(WriteResult::committed(out));
        if (!results.back()) return results;
    }
    ReplacingFile out(derivedFileName(name, h.outlineExtension), "w");
    if (!out.isOpen()) {
        results.push_back(WriteResult::openFailure(out));
        return results;
    }
    out.printf("%s\"Time (ms)\" \"%s\"\n", ATF_TWO_COLUMNS, h.outlineTitle);
    out.printf("%.6e %.6e\n", h.min, 0.0);
    out.printf("%.6e %.6e\n", h.min, h.bins[0]);
    for (int i = 0; i < n; ++i) {
        out.printf("%.6e %.6e\n", h.upperEdges[i], h.bins[i]);
        out.printf("%.6e %.6e\n", h.upperEdges[i], h.bins[i + 1]);
    }
    results.push_back(WriteResult::committed(out));
    return results;
}

WriteResult writeFittedCurve(const std::string& path, const char* timeTitle, const float* time, const float* value,
                             int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    out.printf("%s\"%s\" \"Simulated Data\"\n", ATF_TWO_COLUMNS, timeTitle);
    for (int i = 0; i < n; ++i) out.printf("%.7e %.7e\n", time[i], value[i]);
    return WriteResult::committed(out);
}

WriteResult writeIntervalColumn(const std::string& path, const char* title, const float* values, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    out.printf("%s\"%s\"\n", ATF_ONE_COLUMN, title);
    for (int i = 0; i < n; ++i) out.printf("%.6e\n", values[i]);
    return WriteResult::committed(out);
}

WriteResult writeMeanVariance(const std::string& path, const float* mean, const float* variance, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    if (mean && variance)
        for (int i = 1; i <= n; ++i)
            if (mean[i] != 0.0f && variance[i] > 0.0001f) out.printf("%.6e, %.6e,\n", mean[i], variance[i]);
    return WriteResult::committed(out);
}

}  // namespace ivale
