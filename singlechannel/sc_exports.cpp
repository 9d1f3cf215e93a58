// Single-channel exports (see sc_exports.h).
#include "singlechannel/sc_exports.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "analysis/simplex.h"
#include "fileio/file_names.h"
#include "files/analysis_exports.h"
#include "shared/traces.h"
#include "shared/io_error.h"
#include "singlechannel/sc_state.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// One dwell list with the first count values; false when it was not saved.
bool exportList(const std::string& path, const char* title, const float* values, float count) {
    const int n = std::clamp(static_cast<int>(count), 0, MAX_DWELLS);
    return showExportResult(writeIntervalColumn(path, title, values, n));
}

// Results shown; false when a file was not saved.
bool showExportResults(const std::vector<WriteResult>& results) {
    for (const WriteResult& r : results)
        if (!showExportResult(r)) return false;
    return true;
}

constexpr const char* OPEN_TITLE = "Open Times (ms)";
constexpr const char* CLOSED_TITLE = "Closed Times (ms)";
constexpr const char* LATENCY_TITLE = "Latencies (ms)";

}  // namespace

bool exporthistogram(const char* path) {
    // The chosen histograms' files, all saved or none.
    std::vector<HistogramExport> histograms;
    if (exportopenhisto)
        histograms.push_back({"f-o", "h-o", "bin start (ms),bin stop (ms),open frequency\n", "Open Frequency per bin",
                              openhistogramArray, openxarray, f_openmin, f_openbinsize,
                              std::clamp(open_histogram_interval, 0, MAX_HISTOGRAM_BINS)});
    if (exportclosedhisto)
        histograms.push_back({"f-c", "h-c", "bin start (ms),bin stop (ms),closed frequency\n",
                              "Closed Frequency per bin", closedhistogramArray, closedxarray, f_closedmin,
                              f_closedbinsize, std::clamp(closed_histogram_interval, 0, MAX_HISTOGRAM_BINS)});
    return histograms.empty() || showExportResults(writeHistogramFiles(path, histograms));
}

bool exportscfit(const char* path) {
    return showExportResult(writeFittedCurve(path, "Time (ms)", fitarray[0], fitarray[2], MAXFITPTS));
}

bool exportopentimes(const char* path) {
    const std::string name = path;
    const struct {
        const char* extension;
        const char* title;
        const float* values;
        float count;
    } lists[3] = {{"ops", OPEN_TITLE, f_opentimes, f_numopens},
                  {"sht", CLOSED_TITLE, f_closedtimes, f_numcloses},
                  {"lat", LATENCY_TITLE, f_latencies, f_numlatencies}};
    // Each list that holds times gets its file: with none there is no file
    // to write, which is said rather than passed off as an export.
    if (std::none_of(std::begin(lists), std::end(lists), [](const auto& l) { return static_cast<int>(l.count) > 0; })) {
        ui::messagePopup("! Warning",
                         "There are no open times, closed times or latencies to export: run a Monte Carlo "
                         "simulation first.");
        return false;
    }
    // The lists' files, all saved or none.
    std::vector<IntervalColumn> columns;
    for (const auto& l : lists)
        if (static_cast<int>(l.count) > 0)
            columns.push_back({derivedFileName(name, l.extension), l.title, l.values,
                               std::clamp(static_cast<int>(l.count), 0, MAX_DWELLS)});
    return showExportResults(writeIntervalColumns(columns));
}

bool exportclosedtimes(const char* path) { return exportList(path, CLOSED_TITLE, f_closedtimes, f_numcloses); }

bool exportlatencies(const char* path) { return exportList(path, LATENCY_TITLE, f_latencies, f_numlatencies); }

}  // namespace ivale
