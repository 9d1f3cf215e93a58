// The single-channel panel: histograms, statistics, settings and cursors.
#include "singlechannel/dwell_histograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/traces.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "platform/ui/callback_names.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/sc_state.h"

namespace ivale {

namespace {

// Maps component i (1 to MAX_SC_COMPONENTS) to its time-constant box. This assumes the box ids
// SC_TAU1 onward are consecutive, as are SC_AREA1 onward and SC_TAUON2 onward for the two helpers
// below.
int tauBox(int i) { return SC_TAU1 + i - 1; }
int areaBox(int i) { return SC_AREA1 + i - 1; }
// Switches start at component 2 because component 1 has no switch; GetSCFitValues forces
// sc_tau1onoff to 1 instead.
int tauSwitch(int i) { return SC_TAUON2 + i - 2; }   // components 2..6

// Callers must pass n >= 1; with n = 0 this divides zero by zero.
double mean(const float* values, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return sum / n;
}

// Shows `value` in display `id`, or nothing (the box hidden, its value 0)
// when the quantity does not exist for the lists at hand.
void showOrNothing(int id, bool exists, double value) {
    // A missing quantity is written as 0 as well as hidden, so reading the box back never returns
    // a stale value.
    ui::setCtrlVal(panelHandleSC, id, exists ? value : 0.0);
    ui::setCtrlAttribute(panelHandleSC, id, ui::ATTR_VISIBLE, exists ? 1 : 0);
}

// True while the working open-time list is still one of the lists the last
// dwell-file import left (all classes resolved, or one class raw). A Monte
// Carlo run fills the working lists itself and leaves those lists behind; they
// then describe another record.
bool workingOpensFromImport() {
    // The count is clamped before use, so a negative or oversized f_numopens cannot read past the
    // arrays. A list matches class k only when both its length and every element agree.
    const int n = std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
    if (n < 1) return false;
    for (int k = 0; k <= NUM_AMPLITUDE_CLASSES; ++k)
        if (*classOpenCounts[k] == n && std::equal(f_opentimes, f_opentimes + n, classOpenTimes[k])) return true;
    return false;
}

// Steps 1 to 5 of PlotHistogram: means, open probability, class means and
// class time fractions, each of the lists at hand. The mean open time is
// that of all classes (the import's resolved list) while the working list
// comes from the import, else that of the working list itself (a Monte Carlo
// run fills no class lists). A display whose quantity does not exist (no
// openings, no closings, no class lists) shows nothing rather than a stale
// value or a 0 that reads as a measurement.
void showStatistics() {
    // The class displays below are filled only when this holds. After a Monte Carlo run, every
    // class mean and fraction is hidden.
    const bool fromImport = workingOpensFromImport();
    const int n0 = std::clamp(i_numrawopens0, 0, MAX_DWELLS);
    // The mean open time uses the all-classes list from the import while the working list came
    // from the import, even when the working list is a single class.
    const float* opens = fromImport && n0 >= 1 ? f_opentimes0 : f_opentimes;
    const int no = fromImport && n0 >= 1 ? n0 : std::clamp(static_cast<int>(f_numopens), 0, MAX_DWELLS);
    const double m0 = no >= 1 ? mean(opens, no) : 0.0;
    showOrNothing(SC_MEANOPEN, no >= 1, m0);

    const int nc = std::clamp(static_cast<int>(f_numcloses), 0, MAX_DWELLS);
    const double mc = nc >= 1 ? mean(f_closedtimes, nc) : 0.0;
    showOrNothing(SC_MEANSHUT, nc >= 1, mc);

    // Mean times count gives the summed open and shut time. For example, opens summing to 30 ms
    // and shuts summing to 70 ms give an open probability of 30 / (30 + 70) = 0.3.
    const double openTime = m0 * no;
    const double shutTime = mc * nc;
    const bool timed = openTime + shutTime > 0.0;
    showOrNothing(SC_OPENPROB, timed, timed ? openTime / (openTime + shutTime) : 0.0);

    double classTime[NUM_AMPLITUDE_CLASSES + 1] = {};
    // The total starts from the shut time, so each class fraction is a share of all recorded time,
    // not of the open time. For example, classes of 20 ms and 10 ms with 70 ms shut give 0.2 and
    // 0.1.
    double total = shutTime;
    for (int k = 1; k <= NUM_AMPLITUDE_CLASSES; ++k) {
        const int n = fromImport ? std::clamp(*classOpenCounts[k], 0, MAX_DWELLS) : 0;
        const double m = n >= 1 ? mean(classOpenTimes[k], n) : 0.0;
        showOrNothing(SC_CLASSMEAN1 + k - 1, n >= 1, m);
        classTime[k] = m * n;
        total += classTime[k];
    }
    const bool classes = fromImport && total > 0.0;
    for (int k = 1; k <= NUM_AMPLITUDE_CLASSES; ++k)
        showOrNothing(SC_CLASSFRAC1 + k - 1, classes, classes ? classTime[k] / total : 0.0);
}

// Bin j with min + j w <= u < min + (j + 1) w, or -1 when none of 0..n.
int binOf(float u, float min, float w, int n) {
    // The floor gives a first guess. The clamp to -1..n+1 keeps the cast to int defined for values
    // far outside the range or for a tiny w. The two loops then correct float rounding so that the
    // answer agrees with the float edge tests in the header.
    const double estimate =
        std::clamp(std::floor((static_cast<double>(u) - min) / w), -1.0, static_cast<double>(n + 1));
    int j = static_cast<int>(estimate);
    while (j >= 0 && !(min + static_cast<float>(j) * w <= u)) --j;
    while (j <= n && !(u < min + static_cast<float>(j + 1) * w)) ++j;
    // Index n is the extra bin past the n regular ones; it catches a value at the top edge, such
    // as the maximum itself.
    if (j < 0 || j > n) return -1;
    return j;
}

// The outline of a histogram through its upper bin edges: up from zero at
// the lower edge, along the top of each bin.
void drawHistogram(int graph, const float* bins, const float* x, float min, int n, bool empty) {
    // Old plots are removed before the empty check, so an empty list leaves a blank graph.
    ui::deleteGraphPlot(panelHandleSC, graph, -1);
    if (empty) return;   // an empty list has no histogram to draw
    std::vector<float> ox, oy;
    ox.reserve(2 * n + 2);
    oy.reserve(2 * n + 2);
    ox.push_back(min);
    oy.push_back(0.0f);
    ox.push_back(min);
    oy.push_back(bins[0]);
    // x[i] is the upper edge of bin i. Each iteration draws the top of bin i, then the step to bin
    // i + 1 at that edge. Bin n therefore appears only as the final step at the edge x[n - 1].
    for (int i = 0; i < n; ++i) {
        ox.push_back(x[i]);
        oy.push_back(bins[i]);
        ox.push_back(x[i]);
        oy.push_back(bins[i + 1]);
    }
    ui::plotXY(panelHandleSC, graph, ox.data(), oy.data(), static_cast<int>(ox.size()), ui::PLOT_THIN_LINE,
               ui::COLOR_BLACK);
}

void placeCursors(int graph) {
    const float limits[2] = {sc_xmin, sc_xmax};
    for (int c = 1; c <= 2; ++c) {
        const float v = limits[c - 1];
        // On a log axis, a limit of zero or below is skipped and its cursor stays where it was.
        if (LOGLIN_OPEN && !(v > 0.0f)) continue;   // no place on a log axis
        ui::setGraphCursor(panelHandleSC, graph, c, LOGLIN_OPEN ? std::log10(v) : v, 2.0);
    }
}

// The fit range from the cursors of one graph; the other graph follows.
void takeFitRange(int graph) {
    double x1 = 0.0, x2 = 0.0, y = 0.0;
    ui::getGraphCursor(panelHandleSC, graph, 1, x1, y);
    ui::getGraphCursor(panelHandleSC, graph, 2, x2, y);
    // The cursors may be in either order. Sorting them keeps sc_xmin below sc_xmax.
    double lo = std::min(x1, x2), hi = std::max(x1, x2);
    if (LOGLIN_OPEN) {
        // On a log axis the cursors sit at log10 of time, so they are converted back to ms before
        // being stored.
        lo = std::pow(10.0, lo);
        hi = std::pow(10.0, hi);
    }
    sc_xmin = static_cast<float>(lo);
    sc_xmax = static_cast<float>(hi);
    ui::setCtrlVal(panelHandleSC, SC_XMIN, sc_xmin);
    ui::setCtrlVal(panelHandleSC, SC_XMAX, sc_xmax);
    // Only the other graph is repositioned; this graph's cursors stay where they were dragged.
    placeCursors(graph == SC_OPENGRAPH ? SC_CLOSEDGRAPH : SC_OPENGRAPH);
}

void clearGraphs() {
    ui::deleteGraphPlot(panelHandleSC, SC_OPENGRAPH, -1);
    ui::deleteGraphPlot(panelHandleSC, SC_CLOSEDGRAPH, -1);
}

}  // namespace

// ---------------------------------------------------------------- histograms
int computeHistogram(const float* list, float count, int n, HistogramSwitches switches, float* bins,
                     float* x, float& min, float& max, float& width) {
    // n is clamped to at least 1. bins and x receive n + 1 entries each, so both buffers must hold
    // the returned n plus one.
    n = std::clamp(n, 1, MAX_HISTOGRAM_BINS);
    const int total = std::clamp(static_cast<int>(count), 0, MAX_DWELLS);
    std::fill(bins, bins + n + 1, 0.0f);
    std::fill(x, x + n + 1, 0.0f);

    // Work values: log10 of the positive values in log mode (others have no
    // place on that axis).
    int m = 0;
    // f_temp is shared scratch space and is overwritten here. In log mode, values of zero or below
    // are dropped; in linear mode, NaN and infinities are dropped. count still includes the
    // dropped values.
    for (int i = 0; i < total; ++i) {
        const float v = list[i];
        if (switches.logAxis) {
            if (v > 0.0f) f_temp[m++] = std::log10(v);
        } else if (std::isfinite(v)) {
            f_temp[m++] = v;
        }
    }
    // In linear mode the range is seeded with 0, so it always includes zero. For example, 2, 5 and
    // 9 ms with n = 10 give min 0, max 9 and width 0.9, and 9 lands in bin 10. In log mode the
    // range spans only the data. With no usable values, min, max and width are all 0.
    min = switches.logAxis || m == 0 ? (m > 0 ? f_temp[0] : 0.0f) : std::min(0.0f, f_temp[0]);
    max = switches.logAxis || m == 0 ? min : std::max(0.0f, f_temp[0]);
    for (int i = 0; i < m; ++i) {
        min = std::min(min, f_temp[i]);
        max = std::max(max, f_temp[i]);
    }
    width = (max - min) / static_cast<float>(n);
    // x[j] is the upper edge of bin j. With the example above, x[0] = 0.9 and x[10] = 9.9.
    for (int j = 0; j <= n; ++j) x[j] = min + static_cast<float>(j + 1) * width;

    for (int i = 0; i < m; ++i) {
        // A zero width (all values equal, or none) puts every value into bin 0.
        const int j = width > 0.0f ? binOf(f_temp[i], min, width, n) : 0;
        if (j >= 0) bins[j] += 1.0f;
    }
    // A running sum, so bin n ends at the number of values binned.
    if (switches.cumulative)
        for (int j = 1; j <= n; ++j) bins[j] += bins[j - 1];
    // The division is by the full list count, not by the number binned or by the bin width, so
    // each bin holds a fraction of all intervals.
    if (switches.pdf && count >= 1.0f)
        for (int j = 0; j <= n; ++j) bins[j] /= count;
    // The square root is applied last, after any cumulative sum and PDF scaling.
    if (switches.logAxis)
        for (int j = 0; j <= n; ++j) bins[j] = std::sqrt(bins[j]);
    return n;
}

void PlotHistogram() {
    const int h = panelHandleSC;
    // The statistics come first and do not depend on the bin or display settings read below.
    showStatistics();

    ui::getCtrlVal(h, SC_OPENBINS, open_histogram_interval);
    ui::setCtrlVal(h, SC_OPENNUM, f_numopens);
    ui::getCtrlVal(h, SC_CLOSEDBINS, closed_histogram_interval);
    ui::setCtrlVal(h, SC_CLOSEDNUM, f_numcloses);
    ui::getCtrlVal(h, SC_LOGLIN, LOGLIN_OPEN);
    ui::getCtrlVal(h, SC_PDF, PDF);
    UpdateSCLabels();

    std::fill(openhistogramArray, openhistogramArray + HISTOGRAM_SIZE, 0.0f);
    std::fill(closedhistogramArray, closedhistogramArray + HISTOGRAM_SIZE, 0.0f);
    std::fill(openxarray, openxarray + HISTOGRAM_SIZE + 1, 0.0f);
    std::fill(closedxarray, closedxarray + HISTOGRAM_SIZE, 0.0f);
    std::fill(f_temp, f_temp + MAX_DWELLS, 0.0f);

    // Both histograms use the same switches, so log mode, PDF and cumulative apply to open and
    // closed times alike.
    const HistogramSwitches switches{LOGLIN_OPEN != 0, PDF != 0, SC_CUMULATIVE != 0.0f};
    // The returned count is stored back, so a requested number of bins outside
    // 1..MAX_HISTOGRAM_BINS becomes the clamped value.
    open_histogram_interval = computeHistogram(f_opentimes, f_numopens, open_histogram_interval, switches,
                                               openhistogramArray, openxarray, f_openmin, f_openmax, f_openbinsize);
    showOrNothing(SC_OPENBINSIZE, f_numopens >= 1.0f, f_openbinsize);
    drawHistogram(SC_OPENGRAPH, openhistogramArray, openxarray, f_openmin, open_histogram_interval,
                  f_numopens < 1.0f);
    closed_histogram_interval =
        computeHistogram(f_closedtimes, f_numcloses, closed_histogram_interval, switches, closedhistogramArray,
                         closedxarray, f_closedmin, f_closedmax, f_closedbinsize);
    showOrNothing(SC_CLOSEDBINSIZE, f_numcloses >= 1.0f, f_closedbinsize);
    drawHistogram(SC_CLOSEDGRAPH, closedhistogramArray, closedxarray, f_closedmin, closed_histogram_interval,
                  f_numcloses < 1.0f);
}

void UpdateSCLabels() {
    const bool cumulative = SC_CUMULATIVE != 0.0f;
    // The label follows the same switches as computeHistogram. For example, PDF with cumulative on
    // and log mode gives "SQRT(Cumulative PDF)".
    std::string name = PDF ? (cumulative ? "Cumulative PDF" : "PDF")
                           : (cumulative ? "Cumulative Freq per bin" : "Frequency per bin");
    if (LOGLIN_OPEN) name = "SQRT(" + name + ")";
    const char* xname = LOGLIN_OPEN ? "log10(Time, ms)" : "Time (ms)";
    for (int graph : {SC_OPENGRAPH, SC_CLOSEDGRAPH}) {
        ui::setCtrlAttribute(panelHandleSC, graph, ui::ATTR_YNAME, name);
        ui::setCtrlAttribute(panelHandleSC, graph, ui::ATTR_XNAME, xname);
    }
}

void placeFitRangeCursors() {
    placeCursors(SC_OPENGRAPH);
    placeCursors(SC_CLOSEDGRAPH);
}

// ---------------------------------------------------------------- settings
void GetSCFitValues() {
    const int h = panelHandleSC;
    // sc_taus, sc_areas and sc_tauonoffs are pointer tables indexed from 1 that are written
    // through, so the panel values land in the globals they point to.
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) ui::getCtrlVal(h, tauBox(i), *sc_taus[i]);
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) ui::getCtrlVal(h, areaBox(i), *sc_areas[i]);
    ui::getCtrlVal(h, SC_XMIN, sc_xmin);
    ui::getCtrlVal(h, SC_XMAX, sc_xmax);
    for (int i = 2; i <= MAX_SC_COMPONENTS; ++i) ui::getCtrlVal(h, tauSwitch(i), *sc_tauonoffs[i]);
    // Component 1 has no switch and is always used.
    sc_tau1onoff = 1;
    ui::getCtrlVal(h, SC_WORKHIST, i_workinghistogram);
    ui::getCtrlVal(h, SC_NUMFITTED, f_scnumsimevents);
    ui::getCtrlVal(h, SC_PREDICTED, sc_predictedevents);
    ui::getCtrlVal(h, SC_ITERATIONS, sc_numiterations);
    ui::getCtrlVal(h, SC_RESTARTS, sc_numrestarts);
    ui::getCtrlVal(h, SC_TOLERANCE, sc_tolerance);
    ui::getCtrlVal(h, SC_OPENRES, f_openres);
    ui::getCtrlVal(h, SC_CLOSEDRES, f_closedres);
    const int c = panelHandleCorr;
    ui::getCtrlVal(c, CORR_MINCLOSED, f_minclosedcorr);
    ui::getCtrlVal(c, CORR_MAXCLOSED, f_maxclosedcorr);
    ui::getCtrlVal(c, CORR_PRECEDING, i_precedecorr);
    ui::getCtrlVal(c, CORR_TCRIT, f_criticalcorrelation);
    ui::getCtrlVal(c, CORR_OPENRES, f_corropenres);
}

void SetSCFitValues() {
    const int h = panelHandleSC;
    // This mirrors GetSCFitValues. Switches and flags are written as 0 or 1 whatever nonzero value
    // the globals hold.
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) ui::setCtrlVal(h, tauBox(i), *sc_taus[i]);
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) ui::setCtrlVal(h, areaBox(i), *sc_areas[i]);
    ui::setCtrlVal(h, SC_XMIN, sc_xmin);
    ui::setCtrlVal(h, SC_XMAX, sc_xmax);
    for (int i = 2; i <= MAX_SC_COMPONENTS; ++i) ui::setCtrlVal(h, tauSwitch(i), *sc_tauonoffs[i] != 0 ? 1 : 0);
    ui::setCtrlVal(h, SC_WORKHIST, i_workinghistogram == 1 ? 1 : 0);
    ui::setCtrlVal(h, SC_NUMFITTED, f_scnumsimevents);
    ui::setCtrlVal(h, SC_PREDICTED, sc_predictedevents);
    ui::setCtrlVal(h, SC_ITERATIONS, sc_numiterations);
    ui::setCtrlVal(h, SC_RESTARTS, sc_numrestarts);
    ui::setCtrlVal(h, SC_TOLERANCE, sc_tolerance);
    ui::setCtrlVal(h, SC_OPENRES, f_openres);
    ui::setCtrlVal(h, SC_CLOSEDRES, f_closedres);
    const int c = panelHandleCorr;
    ui::setCtrlVal(c, CORR_MINCLOSED, f_minclosedcorr);
    ui::setCtrlVal(c, CORR_MAXCLOSED, f_maxclosedcorr);
    ui::setCtrlVal(c, CORR_PRECEDING, i_precedecorr != 0 ? 1 : 0);
    ui::setCtrlVal(c, CORR_TCRIT, f_criticalcorrelation);
    ui::setCtrlVal(c, CORR_OPENRES, f_corropenres);
}

void SetupSCTaus() {
    const int h = panelHandleSC;
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) {
        // Every box starts dimmed. The loop below undims only the components that are switched on,
        // from 1 up to the first one that is off.
        ui::setCtrlAttribute(h, tauBox(i), ui::ATTR_DIMMED, 1);
        ui::setCtrlAttribute(h, areaBox(i), ui::ATTR_DIMMED, 1);
    }
    sc_tau1onoff = 1;
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) {
        if (!*sc_tauonoffs[i]) break;
        ui::setCtrlAttribute(h, tauBox(i), ui::ATTR_DIMMED, 0);
        ui::setCtrlAttribute(h, areaBox(i), ui::ATTR_DIMMED, 0);
        // While a later component is on, this area can be edited; only the last used area is
        // computed.
        if (i < MAX_SC_COMPONENTS && *sc_tauonoffs[i + 1]) {
            ui::setCtrlAttribute(h, areaBox(i), ui::ATTR_CTRL_MODE, ui::CTRL_HOT);
            continue;
        }
        // Component i is the last one used.
        for (int j = i + 1; j <= MAX_SC_COMPONENTS; ++j) {
            *sc_tauonoffs[j] = 0;
            ui::setCtrlVal(h, tauSwitch(j), 0);
        }
        // The last used area becomes a display-only box holding 100 minus the others.
        ui::setCtrlAttribute(h, areaBox(i), ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
        if (i == 1) {
            sc_area1 = 100.0f;
            ui::setCtrlVal(h, SC_AREA1, sc_area1);
        } else if (i == 2) {
            // With two components, an area 1 of 100 or more is cut to 95 so that area 2 stays
            // positive, leaving 5.
            if (sc_area1 >= 100.0f) sc_area1 = 95.0f;
            sc_area2 = 100.0f - sc_area1;
        } else {
            float S = 0.0f;
            for (int j = 1; j < i; ++j) S += *sc_areas[j];
            if (S >= 100.0f) {
                // If the earlier areas reach 100, they are scaled down by (S + 5) / 100 to leave a
                // remainder. For example, 60 and 50 give S = 110 and a factor of 1.15, which
                // yields 52.17 and 43.48, so the last area is 4.35.
                const float factor = (S + 5.0f) / 100.0f;
                for (int j = 1; j < i; ++j) *sc_areas[j] /= factor;
            }
            float rest = 0.0f;
            for (int j = 1; j < i; ++j) rest += *sc_areas[j];
            *sc_areas[i] = 100.0f - rest;
        }
        break;
    }
    // All six area boxes are rewritten, including those of unused components.
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) ui::setCtrlVal(h, areaBox(i), *sc_areas[i]);
}

// ---------------------------------------------------------------- opening
void SetupSCPanel() {
    ClearFitLims(1, 1, 1, 1, 1, 1, 1, 1, 1);
    ui::setCtrlVal(panelHandleSC, SC_FITSTATUS, 3);
}

void SetupSCAnalysisPanel() {
    std::strcpy(currentpanel, "SC");
    // A panel handle of 0 or below is treated as never loaded and is left alone.
    for (int panel : {panelHandleAn, panelHandleStim, panelHandleRC, panelHandleVar, panelHandleSpec})
        if (panel > 0) ui::hidePanel(panel);
    ui::displayPanel(panelHandleSC);
    ui::setPanelAttribute(panelHandleSC, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    // The panel values are read before SetupSCTaus, which works from the globals.
    GetSCFitValues();
    SetupSCTaus();
    placeFitRangeCursors();
    FITLIMITS = 1;
    expmodel = 8;
}

void SCAnalysis(int, int, void*, int) {
    SetupSCPanel();
    SetupSCAnalysisPanel();
}
UI_MENU_CALLBACK(SCAnalysis);

// ---------------------------------------------------------------- callbacks
int FxnDoneSCAn(int, int, int event, void*, int, int) {
    // The panel's values are saved to the globals before it hides, and the previously active panel
    // name is restored.
    return onCommit(event, "Close Single Channel Analysis Panel", [] {
        GetSCFitValues();
        ui::hidePanel(panelHandleSC);
        std::strcpy(currentpanel, lastpanel);
    });
}
UI_CALLBACK(FxnDoneSCAn);

int FxnHistogram(int, int, int event, void*, int, int) {
    return onCommit(event, "Plot new open and shut time histograms.", [] { PlotHistogram(); });
}
UI_CALLBACK(FxnHistogram);

int FxnLogLinOpen(int panel, int control, int event, void*, int, int) {
    return onCommit(event, "Converts bins to log10 and shows the ordinate as the square root of frequency or PDF.",
                    [=] {
                        ui::getCtrlVal(panel, control, LOGLIN_OPEN);
                        UpdateSCLabels();
                        // The control's new value is read before relabelling and replotting,
                        // because PlotHistogram reads the same globals.
                        clearGraphs();
                        PlotHistogram();
                    });
}
UI_CALLBACK(FxnLogLinOpen);

int FxnPDF(int panel, int control, int event, void*, int, int) {
    return onCommit(event,
                    "Converts Y axis of histogram between frequency per bin and the probability density function "
                    "(PDF).",
                    [=] {
                        ui::getCtrlVal(panel, control, PDF);
                        UpdateSCLabels();
                        clearGraphs();
                        PlotHistogram();
                    });
}
UI_CALLBACK(FxnPDF);

int FxnCumulative(int panel, int control, int event, void*, int, int) {
    return onCommit(event, nullptr, [=] {
        int on = 0;
        ui::getCtrlVal(panel, control, on);
        // Unlike the log and PDF switches, this only clears the graphs. The histograms stay blank
        // until they are replotted.
        SC_CUMULATIVE = static_cast<float>(on);
        UpdateSCLabels();
        clearGraphs();
    });
}
UI_CALLBACK(FxnCumulative);

int FxnOpentimes(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] { takeFitRange(SC_OPENGRAPH); });
}
UI_CALLBACK(FxnOpentimes);

int FxnCLosedtimes(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] { takeFitRange(SC_CLOSEDGRAPH); });
}
UI_CALLBACK(FxnCLosedtimes);

int FxnFitRange(int, int, int event, void*, int, int) {
    // Typed limits move both graphs' cursors; in log mode, a limit of zero or below leaves its
    // cursor in place.
    return onCommit(event, "Specified minimum and maximum limits for fitting range for specified histogram.", [] {
        ui::getCtrlVal(panelHandleSC, SC_XMIN, sc_xmin);
        ui::getCtrlVal(panelHandleSC, SC_XMAX, sc_xmax);
        placeFitRangeCursors();
    });
}
UI_CALLBACK(FxnFitRange);

int FxnArea(int, int, int event, void*, int, int) {
    return onCommit(event, "The relative area (in %) of the component associate with this time constant.", [] {
        // The values are read first, so SetupSCTaus recomputes the last area from the edited ones.
        GetSCFitValues();
        SetupSCTaus();
    });
}
UI_CALLBACK(FxnArea);

int FxnTauOnOff(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        GetSCFitValues();
        SetupSCTaus();
    });
}
// One handler serves the switches of components 2 to 6.
[[maybe_unused]] const bool tauOnOffRegistered = registerNumberedCallbacks("FxnTau", "onoff", 2, 6, FxnTauOnOff);

int FxnSCOpenWorkHistogram(int panel, int control, int event, void*, int, int) {
    return onCommit(event,
                    "Replace current array with imposed resolution with raw open time array (no resolution "
                    "imposed).",
                    [=] {
                        int s = 0;
                        ui::getCtrlVal(panel, control, s);
                        // The control's value selects a list from 0 to NUM_AMPLITUDE_CLASSES.
                        // Copying it into the working list is what workingOpensFromImport later
                        // recognises as coming from the import.
                        s = std::clamp(s, 0, NUM_AMPLITUDE_CLASSES);
                        const int n = std::clamp(*classOpenCounts[s], 0, MAX_DWELLS);
                        std::copy(classOpenTimes[s], classOpenTimes[s] + n, f_opentimes);
                        f_numopens = static_cast<float>(n);
                        PlotHistogram();
                    });
}
UI_CALLBACK(FxnSCOpenWorkHistogram);

int FxnResolution(int, int, int event, void*, int, int) {
    constexpr const char* help =
        "Impose the specified resolution on the data WHEN IT IS FIRST imported.  Events lower than specified "
        "durations are removed.";
    // This shows help only. The resolution values themselves are read by GetSCFitValues.
    if (event == ui::EVENT_COMMIT || event == ui::EVENT_RIGHT_CLICK) helpPopup(help);
    return 0;
}
UI_CALLBACK(FxnResolution);

IVALE_HELP_ONLY_CALLBACK(FxnIntervals, "Number of bins for specified histogram.");
IVALE_HELP_ONLY_CALLBACK(FxnTau, "The time constant for the exponential distribution in ms.");
IVALE_HELP_ONLY_CALLBACK(FxnSCWorkHistogram, "Indicate which array fitting algorithm should evaluate.");
IVALE_HELP_ONLY_CALLBACK(FxnNumintervals, "The total number of intervals in this histogram.");
IVALE_HELP_ONLY_CALLBACK(FxnBinsize, "The size of each bin either in Linear or Log10 mode.");
IVALE_HELP_ONLY_CALLBACK(FxnFittedIntervals,
                         "The total number of intervals within the specified fit range for the indicated histogram.");
IVALE_HELP_ONLY_CALLBACK(FxnPredicted,
                         "Number of events predicted for the whole time range, extrapolated from the fitted range "
                         "(Colquhoun and Sigworth, Single-Channel Recording, 1995).");
IVALE_HELP_ONLY_CALLBACK(FxnMaxLikelihood, "The calculated maximum likelihood value.");
IVALE_HELP_ONLY_CALLBACK(FxnOpenProb, "Mean Open Probability.");
IVALE_HELP_ONLY_CALLBACK(FxnMeanOps, "Mean open time.");
IVALE_HELP_ONLY_CALLBACK(FxnMeanSht, "Mean shut time.");

int FxnLogBins(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnLogBins);
int FxnHistogramDestination(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnHistogramDestination);

}  // namespace ivale
