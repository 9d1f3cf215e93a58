// Export formats of the analysis and single-channel panels (see
// analysis_exports.h).
#include "files/analysis_exports.h"

#include <cstdio>

#include "fileio/file_names.h"
#include "fileio/safe_write.h"

namespace ivale {

namespace {

// Both headers end after the comment line, so each writer prints its column-title line straight
// after them; they differ only in the column count on their second line.
constexpr const char* ATF_TWO_COLUMNS = "ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n";
constexpr const char* ATF_ONE_COLUMN = "ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n";

}  // namespace

std::vector<WriteResult> writeHistogramFiles(const std::string& name, const std::vector<HistogramExport>& histograms) {
    ReplacingFiles files;
    for (const HistogramExport& h : histograms) {
        // A negative count is clamped to 0, which still writes bin 0 in the table and the
        // outline's first two points.
        const int n = h.n < 0 ? 0 : h.n;
        ReplacingFile& table = files.add(derivedFileName(name, h.tableExtension), "w");
        // A failed open returns at once: the files added so far are never committed, so every
        // target stays as it was.
        if (!table.isOpen()) return {WriteResult::openFailure(table)};
        std::fputs(h.tableHeading, table.fp());
        // Bins 0 to n: the histogram counts its largest value in bin n.
        for (int i = 0; i <= n; ++i)
            table.printf("%.6e,%.6e,%.6e\n", h.min + static_cast<float>(i) * h.width,
                         h.min + static_cast<float>(i + 1) * h.width, h.bins[i]);
        ReplacingFile& outline = files.add(derivedFileName(name, h.outlineExtension), "w");
        if (!outline.isOpen()) return {WriteResult::openFailure(outline)};
        outline.printf("%s\"Time (ms)\" \"%s\"\n", ATF_TWO_COLUMNS, h.outlineTitle);
        // The outline is a staircase from (min, 0) up to bin 0, then at each upper edge a step
        // from bin i to bin i + 1; with n = 1 that is (min, 0), (min, b0), (e0, b0), (e0, b1).
        outline.printf("%.6e %.6e\n", h.min, 0.0);
        outline.printf("%.6e %.6e\n", h.min, h.bins[0]);
        for (int i = 0; i < n; ++i) {
            outline.printf("%.6e %.6e\n", h.upperEdges[i], h.bins[i]);
            outline.printf("%.6e %.6e\n", h.upperEdges[i], h.bins[i + 1]);
        }
    }
    return WriteResult::committedTogether(files);
}

WriteResult writeFittedCurve(const std::string& path, const char* timeTitle, const float* time, const float* value,
                             int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    out.printf("%s\"%s\" \"Simulated Data\"\n", ATF_TWO_COLUMNS, timeTitle);
    // A count of 0 or less leaves just the header and the title line.
    for (int i = 0; i < n; ++i) out.printf("%.7e %.7e\n", time[i], value[i]);
    return WriteResult::committed(out);
}

namespace {

void writeColumn(ReplacingFile& out, const IntervalColumn& c) {
    out.printf("%s\"%s\"\n", ATF_ONE_COLUMN, c.title);
    for (int i = 0; i < c.n; ++i) out.printf("%.6e\n", c.values[i]);
}

}  // namespace

WriteResult writeIntervalColumn(const std::string& path, const char* title, const float* values, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // The path only fills the struct's field; writeColumn reads the title, values and count.
    writeColumn(out, {path, title, values, n});
    return WriteResult::committed(out);
}

std::vector<WriteResult> writeIntervalColumns(const std::vector<IntervalColumn>& columns) {
    ReplacingFiles files;
    for (const IntervalColumn& c : columns) {
        ReplacingFile& out = files.add(c.path, "w");
        if (!out.isOpen()) return {WriteResult::openFailure(out)};
        writeColumn(out, c);
    }
    return WriteResult::committedTogether(files);
}

WriteResult writeMeanVariance(const std::string& path, const float* mean, const float* variance, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // Indices run 1 to n, so both arrays need n + 1 entries and index 0 is never written; null
    // arrays still commit an empty file.
    if (mean && variance)
        for (int i = 1; i <= n; ++i)
            if (mean[i] != 0.0f && variance[i] > 0.0001f) out.printf("%.6e, %.6e,\n", mean[i], variance[i]);
    return WriteResult::committed(out);
}

}  // namespace ivale
