// Analysis exports (see analysis_exports.h).
#include "files/analysis_exports.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "shared/interface_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "fileio/file_names.h"
#include "shared/text_file.h"
#include "singlechannel/sc_state.h"

namespace ivale {

namespace {

constexpr const char* ATF_TWO_COLUMNS = "ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n";
constexpr const char* ATF_ONE_COLUMN = "ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n";

// Whether the file opened for writing; a failure is reported.
bool openOrReport(TextFile& file) {
    if (file) return true;
    file.reportOpenFailure();
    return false;
}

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

// The bin table and the outline of one histogram; false when a file failed.
bool writeHistogram(const std::string& name, const HistogramExport& h) {
    const int n = std::clamp(h.n, 0, MAX_HISTOGRAM_BINS);
    {
        TextFile out(derivedFileName(name, h.tableExtension), "w");
        if (!openOrReport(out)) return false;
        std::fputs(h.tableHeading, out.get());
        // Bins 0 to n: the histogram counts its largest value in bin n.
        for (int i = 0; i <= n; ++i)
            std::fprintf(out.get(), "%.6e,%.6e,%.6e\n", h.min + static_cast<float>(i) * h.width,
                         h.min + static_cast<float>(i + 1) * h.width, h.bins[i]);
        if (!out.close()) return false;
    }
    TextFile out(derivedFileName(name, h.outlineExtension), "w");
    if (!openOrReport(out)) return false;
    std::fprintf(out.get(), "%s\"Time (ms)\" \"%s\"\n", ATF_TWO_COLUMNS, h.outlineTitle);
    std::fprintf(out.get(), "%.6e %.6e\n", h.min, 0.0);
    std::fprintf(out.get(), "%.6e %.6e\n", h.min, h.bins[0]);
    for (int i = 0; i < n; ++i) {
        std::fprintf(out.get(), "%.6e %.6e\n", h.upperEdges[i], h.bins[i]);
        std::fprintf(out.get(), "%.6e %.6e\n", h.upperEdges[i], h.bins[i + 1]);
    }
    return out.close();
}

// One-column ATF list of the first count values.
bool writeList(const std::string& path, const char* title, const float* values, float count) {
    TextFile out(path, "w");
    if (!openOrReport(out)) return false;
    std::fprintf(out.get(), "%s\"%s\"\n", ATF_ONE_COLUMN, title);
    const int n = std::clamp(static_cast<int>(count), 0, MAX_DWELLS);
    for (int i = 0; i < n; ++i) std::fprintf(out.get(), "%.6e\n", values[i]);
    return out.close();
}

constexpr const char* OPEN_TITLE = "Open Times (ms)";
constexpr const char* CLOSED_TITLE = "Closed Times (ms)";
constexpr const char* LATENCY_TITLE = "Latencies (ms)";

}  // namespace

void exporthistogram(const char* path) {
    const std::string name = path;
    if (exportopenhisto &&
        !writeHistogram(name, {"f-o", "h-o", "bin start (ms),bin stop (ms),open frequency\n",
                               "Open Frequency per bin", openhistogramArray, openxarray, f_openmin,
                               f_openbinsize, open_histogram_interval}))
        return;
    if (exportclosedhisto)
        writeHistogram(name, {"f-c", "h-c", "bin start (ms),bin stop (ms),closed frequency\n",
                              "Closed Frequency per bin", closedhistogramArray, closedxarray, f_closedmin,
                              f_closedbinsize, closed_histogram_interval});
}

void exportexpfit(const char* path) {
    TextFile out(path, "w");
    if (!openOrReport(out)) return;
    std::fprintf(out.get(), "%s\"Time (s)\" \"Simulated Data\"\n", ATF_TWO_COLUMNS);
    const int n = std::clamp(i_numfitplotpts, 0, MAXDATAPTS);
    for (int i = 0; i < n; ++i)
        std::fprintf(out.get(), "%.7e %.7e\n", xarray[i] * adinterval / 1000.0f, yarray[i]);
    out.close();
}

void exportscfit(const char* path) {
    TextFile out(path, "w");
    if (!openOrReport(out)) return;
    std::fprintf(out.get(), "%s\"Time (ms)\" \"Simulated Data\"\n", ATF_TWO_COLUMNS);
    for (int i = 0; i < MAXFITPTS; ++i) std::fprintf(out.get(), "%.7e %.7e\n", fitarray[0][i], fitarray[2][i]);
    out.close();
}

void exportopentimes(const char* path) {
    const std::string name = path;
    const struct {
        const char* extension;
        const char* title;
        const float* values;
        float count;
    } lists[3] = {{"ops", OPEN_TITLE, f_opentimes, f_numopens},
                  {"sht", CLOSED_TITLE, f_closedtimes, f_numcloses},
                  {"lat", LATENCY_TITLE, f_latencies, f_numlatencies}};
    for (const auto& l : lists) {
        if (static_cast<int>(l.count) <= 0) continue;
        if (!writeList(derivedFileName(name, l.extension), l.title, l.values, l.count)) return;
    }
}

void exportclosedtimes(const char* path) { writeList(path, CLOSED_TITLE, f_closedtimes, f_numcloses); }

void exportlatencies(const char* path) { writeList(path, LATENCY_TITLE, f_latencies, f_numlatencies); }

void exportvariance(const char* path) {
    TextFile out(path, "w");
    if (!openOrReport(out)) return;
    if (f_ave1 && f_var1) {
        const int n = std::clamp(ul_length, 0, MAXDATAPTS);
        for (int i = 1; i <= n; ++i)
            if (f_ave1[i] != 0.0f && f_var1[i] > 0.0001f)
                std::fprintf(out.get(), "%.6e, %.6e,\n", f_ave1[i], f_var1[i]);
    }
    out.close();
}

}  // namespace ivale
