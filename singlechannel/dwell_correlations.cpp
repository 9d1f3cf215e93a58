// Dwell-time correlations and the runs test (see dwell_correlations.h).
#include "singlechannel/dwell_correlations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/help_callbacks.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/traces.h"
#include "singlechannel/dwell_imports.h"
#include "shared/choose_file.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"

namespace ivale {

// Example: values {1,5,2,6} at critical 3 give 2 long and 2 short and 4 runs; the mean is
// 2·2·2/4+1 = 3, the variance 8·4/(16·3) ≈ 0.667, sigma ≈ 0.816 and z ≈ 1.22.
RunsTestResult runsTestOf(const float* values, int n, float critical) {
    // The run count starts at 1 because the first value opens a run; with no values the result is
    // one run and zero everywhere else.
    RunsTestResult r{0.0f, 0.0f, 1, 0.0f, 0.0f, 0.0f};
    if (n <= 0) return r;
    // Seeded from the first value, so index 0 never counts as a change of side.
    bool previous = values[0] >= critical;
    for (int i = 0; i < n; ++i) {
        const bool isLong = values[i] >= critical;
        if (isLong)
            r.numLong += 1.0f;
        else
            r.numShort += 1.0f;
        if (isLong != previous) ++r.runs;
        previous = isLong;
    }
    const float nl = r.numLong, ns = r.numShort, total = nl + ns;
    r.mean = 2.0f * nl * ns / total + 1.0f;
    const float variance = 2.0f * nl * ns * (2.0f * nl * ns - nl - ns) / (total * total * (total - 1.0f));
    // Fewer than two intervals, or all on one side: no spread (0 / 0 is no
    // number, and is taken as none).
    r.sigma = variance > 0.0f ? std::sqrt(variance) : 0.0f;
    // With no spread z is left at 0 rather than dividing by zero.
    r.z = r.sigma > 0.0f ? (static_cast<float>(r.runs) - r.mean) / r.sigma : 0.0f;
    return r;
}

int runstest() {
    // The count is held to 0..MAX_DWELLS, so a negative or oversized f_numopens never reads past
    // f_opentimes.
    const int n = std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
    const RunsTestResult r = runsTestOf(f_opentimes, n, f_criticalcorrelation);
    // numruns is set even when no test follows, so it always matches the list just tested.
    numruns = r.runs;
    const int box = CORR_RESULTS;
    const int h = panelHandleCorr;
    char line[160];
    // The box is emptied before either branch, so no line from an earlier test can survive.
    ui::resetTextBox(h, box, "");
    ui::insertTextBoxLine(h, box, -1, "Results of runs test");
    // No spread, no test: the results of an earlier test must not stay in
    // the box as if they were this list's.
    if (!(r.sigma > 0.0f)) {
        // Fewer than two times and all times on one side are told apart, since each leaves sigma
        // at 0 for a different reason.
        if (n < 2)
            std::snprintf(line, sizeof line, "    %d open time%s: the test needs at least two.", n,
                          n == 1 ? "" : "s");
        else
            std::snprintf(line, sizeof line, "    All %d open times lie on one side of the critical time: no test.",
                          n);
        ui::insertTextBoxLine(h, box, -1, line);
        return 0;
    }
    // The counts are held as floats, so %.0f prints them as whole numbers.
    std::snprintf(line, sizeof line, "    Number of events greater than  critical time %.0f", r.numLong);
    ui::insertTextBoxLine(h, box, -1, line);
    std::snprintf(line, sizeof line, "    Number of events less than  critical time %.0f", r.numShort);
    ui::insertTextBoxLine(h, box, -1, line);
    std::snprintf(line, sizeof line, "    Number of runs %d", r.runs);
    ui::insertTextBoxLine(h, box, -1, line);
    std::snprintf(line, sizeof line, "    Mean number of runs %.2f", r.mean);
    ui::insertTextBoxLine(h, box, -1, line);
    std::snprintf(line, sizeof line, "    Standard deviation %.3f", r.sigma);
    ui::insertTextBoxLine(h, box, -1, line);
    ui::insertTextBoxLine(h, box, -1, "");
    std::snprintf(line, sizeof line, "    Z-test statistsic %.3f", r.z);
    ui::insertTextBoxLine(h, box, -1, line);
    ui::insertTextBoxLine(h, box, -1, "");
    return 1;
}

int FxnCorrelations(int, int, int event, void*, int, int) {
    return onCommit(event, "Construct conditional open time distribution for specified adjacent closed periods.", [] {
        SetSCFitValues();
        ui::displayPanel(panelHandleCorr);
    });
}
UI_CALLBACK(FxnCorrelations);

int FnxCloseCorrelations(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] { ui::hidePanel(panelHandleCorr); });
}
UI_CALLBACK(FnxCloseCorrelations);

// Stores the value of the control that raised the event as the lower end of the closed-time range.
int FxnCloseMin(int panel, int control, int event, void*, int, int) {
    return onCommit(event,
                    "Specify the lower limit of the closed time range to use in determining conditional "
                    "distributions.",
                    [=] { ui::getCtrlVal(panel, control, f_minclosedcorr); });
}
UI_CALLBACK(FxnCloseMin);

int FxnCloseMax(int panel, int control, int event, void*, int, int) {
    return onCommit(event,
                    "Specify the upper limit of the closed time range to use in determining conditional "
                    "distributions.",
                    [=] { ui::getCtrlVal(panel, control, f_maxclosedcorr); });
}
UI_CALLBACK(FxnCloseMax);

IVALE_HELP_ONLY_CALLBACK(FxnPreceding,
                         "Include the open time that either preceds or follows each closed time within the specified "
                         "range.");
IVALE_HELP_ONLY_CALLBACK(FxnOpenResolution, "Specify minimum resolution for conditional open time distributions.");
IVALE_HELP_ONLY_CALLBACK(FxnTCrit, "Specify a critical time for the runs test.");

int FnxImportConditionalOpens(int, int, int event, void*, int, int) {
    return onCommit(event, "Import conditional open times from DWT file based specified adjacent closed time range.",
                    [] {
                        GetSCFitValues();
                        // The data file's name becomes the file's only when it was read.
                        importConditionalOpenTimes();
                    });
}
UI_CALLBACK(FnxImportConditionalOpens);

int FnxCalcCorr(int, int, int event, void*, int, int) {
    return onCommit(event, "Calculate correlations using a run's test for a specified critical time.", [] {
        GetSCFitValues();
        // A critical time of 0 is taken as not yet set: the runs test is skipped and the user is
        // asked for one.
        if (f_criticalcorrelation == 0.0f) {
            ui::messagePopup("!", "Specify a critical time to use in calculations of correlations using a run's test.");
            return;
        }
        runstest();
    });
}
UI_CALLBACK(FnxCalcCorr);

}  // namespace ivale
