// Exports of the response analysis (see analysis_exports.h).
#include "analysis/analysis_exports.h"

#include <algorithm>
#include <vector>

#include "analysis/analysis_state.h"
#include "files/analysis_exports.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/io_error.h"

namespace ivale {

bool exportexpfit(const char* path) {
    const int n = std::clamp(i_numfitplotpts, 0, MAXDATAPTS);
    std::vector<float> seconds(static_cast<std::size_t>(n));
    // Sample numbers are turned into seconds as sample times the interval in ms over 1000. For
    // example, sample 200 at 0.05 ms is written as 0.01 s.
    for (int i = 0; i < n; ++i) seconds[i] = xarray[i] * traceInterval() / 1000.0f;
    return showExportResult(writeFittedCurve(path, "Time (s)", seconds.data(), yarray, n));
}

bool exportvariance(const char* path) {
    // The count is clamped to 0..MAXDATAPTS before writing, so the writer never reads past the
    // arrays.
    return showExportResult(writeMeanVariance(path, f_ave1, f_var1, std::clamp(ul_length, 0, MAXDATAPTS)));
}

}  // namespace ivale
