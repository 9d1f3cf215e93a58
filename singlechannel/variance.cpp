// Nonstationary variance panel: the mean and variance of each fraction of a
// trace region, the maximum-Popen variance of the sublevel model, the Popen
// mesh, and the panel's small commands.
#include "singlechannel/variance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/fit_models.h"
#include "fileio/safe_write.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/trace_display.h"
#include "shared/panel_printing.h"
#include "shared/file_command.h"
#include "shared/shared_state.h"
#include "shared/io_error.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/aal/aal.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/filter_ringing.h"
#include "singlechannel/trace_region.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

constexpr int DATA_BLUE = 0x000080;
constexpr float MESH_STEP = 0.001f;
constexpr double MESH_THRESHOLD = 0.05;

// Reads an integer switch of the variance panel; while the panel does not exist (handle 0 or
// below) it reports 0, so every switch reads as off.
int panelSwitch(int control) {
    int on = 0;
    if (panelHandleVar > 0) ui::getCtrlVal(panelHandleVar, control, on);
    return on;
}

// Writes a number into a panel control, and does nothing while the panel does not exist.
void show(int control, double value) {
    if (panelHandleVar > 0) ui::setCtrlVal(panelHandleVar, control, value);
}

}  // namespace

// `start` and `length` are passed by reference, so the caller gets back the region as clampRegion
// limited it to the trace. Example: a length of 1000 in 3 fractions gives 333 samples each, and
// the last sample goes unused. A length of 5 in 3 fractions gives 1 sample each, so the result is
// 0.
int fractionLength(int& start, int& length, int fractions) {
    clampRegion(start, length);
    // The per-fraction results go into fit_current and fit_variance, so the count cannot exceed
    // VARDATA_CAPACITY.
    if (fractions < 1 || fractions > VARDATA_CAPACITY) return 0;
    const int m = length / fractions;
    return m < 2 ? 0 : m;   // a fraction of one sample has no variance
}

// Nothing global is written before the check on m, so a rejected region leaves the earlier points,
// their averages and VARDATA as they were.
bool calculateVariance(int start, int length, int fractions, bool subtract, bool filtered) {
    const int m = fractionLength(start, length, fractions);
    if (m == 0) return false;
    double meanSum = 0.0, varianceSum = 0.0;
    for (int k = 0; k < fractions; ++k) {
        const int first = start + k * m;
        float sum = 0.0f;
        // The fraction mean always comes from fp_output, even when the variance is taken from the
        // filtered trace. The mean is summed in float.
        for (int j = 0; j < m; ++j) sum += fp_output[first + j];
        float mean = sum / static_cast<float>(m);
        // The filtered trace is taken about its own mean in the fraction: a
        // high-pass filter leaves part of the current's mean in it.
        const float* from = filtered ? f_filter + first : fp_output + first;
        const double about = filtered ? meanOf(from, m) : static_cast<double>(mean);
        // varianceAbout divides by m - 1, which the minimum of 2 samples per fraction keeps above
        // 0.
        float variance = static_cast<float>(varianceAbout(from, m, about));
        // Subtraction happens after the variance is taken, so the stored point and the averages
        // below both carry it. Nothing keeps a subtracted variance at or above 0.
        if (subtract) {
            mean -= baseline;
            variance -= baselinevariance;
        }
        fit_current[k] = mean;
        fit_variance[k] = variance;
        meanSum += mean;
        varianceSum += variance;
    }
    // fractions is at least 1 here, because fractionLength returned a nonzero length.
    f_meancurrent = static_cast<float>(meanSum / fractions);
    f_meanvariance = static_cast<float>(varianceSum / fractions);
    numvardatapts = fractions;
    // VARDATA 2 marks points with current on the x axis. The parabola fit rejects VARDATA 1, the
    // P(open) kind.
    VARDATA = 2;
    return true;
}

void plotVarianceData() {
    if (panelHandleVar <= 0) return;
    // The point count is clamped to the arrays' capacity, so a stray numvardatapts cannot read
    // past them.
    ui::plotXY(panelHandleVar, VAR_FITGRAPH, fit_current, fit_variance, std::clamp(numvardatapts, 0, VARDATA_CAPACITY),
               ui::PLOT_POINTS, DATA_BLUE);
}

// A diagonal 3x3 conductance matrix and the scaled open probabilities are multiplied step by step.
// This gives a = sum p g^2, b = sum p g and b2 = b^2, and the result is N V^2 (a - b2). Example:
// g1 = 10, p1 = 0.5, the other p = 0, total 1, N = 1, V = 0.1. Then a = 50, b = 5, b2 = 25, and
// the result is 0.01 * 25 = 0.25.
double maximumPopenVariance() {
    const double g[9] = {var_conductance1, 0, 0, 0, var_conductance2, 0, 0, 0, var_conductance3};
    const double p[3] = {var_popen1 * var_popen_tot, var_popen2 * var_popen_tot, var_popen3 * var_popen_tot};
    const double u[3] = {1.0, 1.0, 1.0};
    double g2[9] = {}, pg2[3] = {}, a = 0.0, pg[3] = {}, b = 0.0, b2 = 0.0;
    struct Product {
        const double *x, *y;
        int n, k, m;
        double* z;
        const char* report;
    };
    // Each row multiplies an n-by-k x with a k-by-m y into z, so pg2 holds three values and a only
    // one. Rows use the outputs of earlier rows, so their order must stay.
    const Product products[] = {
        {g, g, 3, 3, 3, g2, "Gsq Error %d; Please report to Corvellis\n"},
        {p, g2, 1, 3, 3, pg2, "pGsq Error %d; Please report to Corvellis\n"},
        {pg2, u, 1, 3, 1, &a, "pGsqu Error %d; Please report to Corvellis\n"},
        {p, g, 1, 3, 3, pg, "pG Error %d; Please report to Corvellis\n"},
        {pg, u, 1, 3, 1, &b, "pGu Error %d; Please report to Corvellis\n"},
        {&b, &b, 1, 1, 1, &b2, "pGusq Error %d; Please report to Corvellis\n"},
    };
    // A nonzero status is only printed. The later products still run, using what their inputs
    // hold; those were zero-initialised.
    for (const Product& product : products)
        if (const int status = aal::MatrixMul(product.x, product.y, product.n, product.k, product.m, product.z))
            std::printf(product.report, status);
    // Flushed so the error reports appear at once.
    std::fflush(stdout);
    return var_numchannels * var_voltage * var_voltage * (a - b2);
}

void showVarianceFile(const std::string& path) {
    if (panelHandleVar > 0) ui::setCtrlVal(panelHandleVar, VAR_VARFILE, path);
}

int QVar() {
    // The panel's current values are read first, because maximumPopenVariance works only from the
    // globals.
    GetVarianceFitValues();
    show(VAR_QVAR, maximumPopenVariance());
    return 0;
}

// The x values written into fitarray are not the data's currents. They form an even grid over [0,
// 1], for example 0, 0.25, 0.5, 0.75 and 1 for five points. Rows 0 and 1 of fitarray and numfitpts
// are overwritten.
long writePopenMesh(ReplacingFile& out) {
    const int n = std::clamp(numvardatapts, 0, VARDATA_CAPACITY);
    numfitpts = n;
    for (int i = 0; i < n; ++i) {
        fitarray[0][i] = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        fitarray[1][i] = fit_variance[i];
    }

    // With c = N V^2, A = sum p g^2 and B = sum p g the model at x is
    // c (x A - x^2 B^2), so the sum of squares is a polynomial in A and B^2
    // whose coefficients are sums over the points, taken once.
    double sx2 = 0, sx3 = 0, sx4 = 0, sxv = 0, sx2v = 0, svv = 0;
    // These six sums depend only on the points, so each grid point below costs a few
    // multiplications instead of a pass over the data.
    for (int i = 0; i < n; ++i) {
        const double x = fitarray[0][i], v = fitarray[1][i];
        sx2 += x * x;
        sx3 += x * x * x;
        sx4 += x * x * x * x;
        sxv += x * v;
        sx2v += x * x * v;
        svv += v * v;
    }
    const double c = var_numchannels * var_voltage * var_voltage;
    const double g1 = var_conductance1, g2 = var_conductance2, g3 = var_conductance3;
    long lines = 0;
    // Both break tests keep the search inside p1 + p2 + p3 <= 1. Each axis steps by MESH_STEP from
    // 0, accumulating in float.
    for (float p1 = 0.0f; p1 <= 1.0f; p1 += MESH_STEP) {
        for (float p2 = 0.0f; p2 <= 1.0f; p2 += MESH_STEP) {
            if (p1 + p2 > 1.0f) break;
            for (float p3 = 0.0f; p3 <= 1.0f; p3 += MESH_STEP) {
                if (p1 + p2 + p3 > 1.0f) break;
                const double a = p1 * g1 * g1 + p2 * g2 * g2 + p3 * g3 * g3;
                const double b = p1 * g1 + p2 * g2 + p3 * g3;
                const double b2 = b * b;
                // This is the expansion of the sum over i of (c (x A - x^2 B^2) - v)^2: c^2 (A^2
                // sx2 - 2 A B^2 sx3 + B^4 sx4) - 2 c (A sxv - B^2 sx2v) + svv.
                const double s = c * c * (a * a * sx2 - 2.0 * a * b2 * sx3 + b2 * b2 * sx4) -
                                 2.0 * c * (a * sxv - b2 * sx2v) + svv;
                // Only grid points whose sum of squares is below MESH_THRESHOLD are written.
                if (s < MESH_THRESHOLD) {
                    out.printf("%.6e, %.6e, %.6e, %.6e\n", static_cast<double>(p1), static_cast<double>(p2),
                               static_cast<double>(p3), s);
                    ++lines;
                }
            }
        }
    }
    // Opening and committing the file are left to the caller, which is handed the open `out`.
    return lines;
}

// ---------------------------------------------------------------- callbacks

// Tools menu item: opens the variance panel.
void FxnVarianceMenu(int, int, void*, int) {
    if (panelHandleVar <= 0) return;
    // lastpanel is saved only when arriving from another panel. Opening the panel twice therefore
    // cannot make "VR" its own return panel, which FxnDoneVar restores.
    if (std::strncmp(currentpanel, "VR", 2) != 0) {
        copyToBuffer(lastpanel, currentpanel);
        copyToBuffer(currentpanel, "VR");
    }
    expmodel = 7;
    // The eight sublevel parameters become fvparameters[1..8]. This is the order in which
    // varloadfitarray reads them back for context 7.
    const double seeds[8] = {var_popen1,       var_popen2,       var_popen3,       var_popen_tot,
                             var_conductance1, var_conductance2, var_conductance3, var_numchannels};
    std::copy(seeds, seeds + 8, fvparameters + 1);
    for (int panel : {panelHandleSpec, panelHandleSC, panelHandleAn})
        if (panel > 0) ui::hidePanel(panel);
    ui::displayPanel(panelHandleVar);
    // The data graph's x axis is scaled by the trace's sample interval.
    ui::setCtrlAttribute(panelHandleVar, VAR_DATAGRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(traceInterval()));
    showTraceIntervalBoxes();
    dimBaselineVariance();
    SetupFitModel();
    BW_bandpass_filter();
    SetFitLimitValues(var1_hiloparameter, fixedvar, fvparameters, 1);
    showInhouseVarianceControls();
}
UI_MENU_CALLBACK(FxnVarianceMenu);

int FxnCalcVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate variance for region within cursors; divide into fractions given below (# points).");
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = panelHandleVar;
    int baseStart = 0, baseLength = 0, start = 0, length = 0;
    // Cursor pair 3 marks the baseline region and pair 1 the region analysed.
    cursorRegion(p, VAR_DATAGRAPH, 3, baseStart, baseLength);
    // The baseline is analysed before calculateVariance, because subtraction reads baseline and
    // baselinevariance.
    analyzebaseline(baseStart, baseLength);
    show(VAR_BASELINE, baseline);
    show(VAR_BASEVARIANCE, baselinevariance);
    cursorRegion(p, VAR_DATAGRAPH, 1, start, length);
    int fractions = 1;
    ui::getCtrlVal(p, VAR_NUMFRACTIONS, fractions);
    const bool filtered = panelSwitch(VAR_FILTERED) != 0;
    if (!calculateVariance(start, length, fractions, panelSwitch(VAR_SUBTRACT) != 0, filtered)) {
        ui::messagePopup("! Error", "Not enough data points selected between cursors.");
        return 0;
    }
    show(VAR_MEANVARIANCE, f_meanvariance);
    show(VAR_MEANCURRENT, f_meancurrent);
    // The points now come from the trace, so the variance-file box is emptied.
    showVarianceFile("");
    ui::setCtrlAttribute(p, VAR_FITGRAPH, ui::ATTR_XNAME, "Current (pA)");
    // Plot handle -1 deletes every plot on the fit graph before the new points are drawn.
    ui::deleteGraphPlot(p, VAR_FITGRAPH, -1);
    plotVarianceData();
    if (filtered) {
        // The ringing check runs only for the filtered trace, over the same region and fractions.
        const FilterRinging ringing = filterRinging(start, length, fractions, filterAsTheTrace);
        if (ringing.fractions > 0)
            ui::messagePopup("! Warning", ringingWarning(ringing, fractions, lastHighPassCorner()));
    }
    return 0;
}
UI_CALLBACK(FxnCalcVar);

int FxnMeshOutput(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Export Mesh of Popen Values.");
    // VARDATA 0 means there are no variance points, and the click is ignored.
    if (event != ui::EVENT_COMMIT || VARDATA == 0) return 0;
    if (!panelSwitch(VAR_POPENMODE)) {
        ui::messagePopup("! Error", "Must run in Popen mode not pA mode");
        return 0;
    }
    // A cancel ends quietly; the chosen path is an export, not a data file.
    std::string path;
    if (ui::fileSelectPopup("", "*.po", "*.po",
                            "Export 3 column comma delimited ASCII File mesh of Po and sum-of-squares", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return 0;
    // The x grid runs from 0 to 1 over the points: it needs two of them.
    if (numvardatapts < 2) {
        ui::messagePopup("! Error", "The Popen mesh needs at least two variance points.");
        return 0;
    }
    runFileCommand(exportfilename, path, [](const std::string& file) {
        // The panel values are read inside the command, because writePopenMesh uses the var_
        // globals.
        GetVarianceFitValues();
        ReplacingFile out(file, "w");
        // An unopened file is reported, and false tells runFileCommand that the export failed.
        if (!out.isOpen()) {
            reportOpenFailure(out);
            return false;
        }
        writePopenMesh(out);
        return commitOrReport(out);
    });
    return 0;
}
UI_CALLBACK(FxnMeshOutput);

int FxnDoneVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Close Variance Window.");
    if (event != ui::EVENT_COMMIT) return 0;
    // The panel's values are kept in the globals before it hides. currentpanel then returns to the
    // panel saved on opening.
    GetVarianceFitValues();
    ui::hidePanel(panelHandleVar);
    copyToBuffer(currentpanel, lastpanel);
    return 0;
}
UI_CALLBACK(FxnDoneVar);

int FxnVarReturn(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Close Variance Tool Panel");
    if (event != ui::EVENT_COMMIT) return 0;
    // This command is like FxnDoneVar, except that currentpanel is left unchanged.
    GetVarianceFitValues();
    ui::hidePanel(panelHandleVar);
    return 0;
}
UI_CALLBACK(FxnVarReturn);

int FxnVarErase(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Erase the screen;  delete simulated AND loaded data.");
    if (event != ui::EVENT_COMMIT) return 0;
    // The whole capacity is zeroed, and VARDATA 0 makes the fits, the mesh and the refresh treat
    // the points as absent. numvardatapts keeps its value.
    std::fill_n(fit_current, VARDATA_CAPACITY, 0.0f);
    std::fill_n(fit_variance, VARDATA_CAPACITY, 0.0f);
    ui::deleteGraphPlot(panelHandleVar, VAR_FITGRAPH, -1);
    VARDATA = 0;
    showVarianceFile("");
    return 0;
}
UI_CALLBACK(FxnVarErase);

int FxnVarRefresh(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Refresh screen; delete simulated and fitted curves.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::deleteGraphPlot(panelHandleVar, VAR_FITGRAPH, -1);
    // Refresh redraws only the data points; model curves stay deleted.
    if (VARDATA != 0) plotVarianceData();
    return 0;
}
UI_CALLBACK(FxnVarRefresh);

int FxnP1(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Unitless probability of opening");
    if (event != ui::EVENT_COMMIT) return 0;
    // All three probabilities are read whichever of them changed, so their sum is always shown
    // from the current values.
    ui::getCtrlVal(panelHandleVar, VAR_P1, var_popen1);
    ui::getCtrlVal(panelHandleVar, VAR_P2, var_popen2);
    ui::getCtrlVal(panelHandleVar, VAR_P3, var_popen3);
    showPopenSum();
    return 0;
}
UI_CALLBACK(FxnP1);

void printOnWhite(int panel) { printPanelOnWhite(panel, 1); }

int FxnVarPrint(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Print Variance Analysis Panel as it appears on screen.\nUses default Windows Printer settings.");
    if (event == ui::EVENT_COMMIT) printOnWhite(panelHandleVar);
    return 0;
}
UI_CALLBACK(FxnVarPrint);

IVALE_HELP_ONLY_CALLBACK(FxnCond1, "Subconductance levels in pS");
IVALE_HELP_ONLY_CALLBACK(FxnVarNum, "Number of Channels");
IVALE_HELP_ONLY_CALLBACK(FxnVarVolt, "Driving force [V(hold)-Vrev)] in Volts");
IVALE_HELP_ONLY_CALLBACK(VarPopenControl, "Control the way subconductance level Popen values are calculated.");
IVALE_HELP_ONLY_CALLBACK(FxnQVar, "Variance (pA2) at maximum Popen of N channels with sublevels: "
                                  "N V^2 (sum p g^2 - (sum p g)^2) (nonstationary noise analysis: Sigworth, "
                                  "J Physiol 1980; 307:97-129).");
IVALE_HELP_ONLY_CALLBACK(FxnVarPts, "Divide the region of the data record between cursors into this number of "
                                    "fractions; calculate variance for each fraction.");
IVALE_HELP_ONLY_CALLBACK(FxnVarFilename, "Data filename for variance/spectral analysis.");
IVALE_HELP_ONLY_CALLBACK(FxnVarXAxis, "Toggle between simulations with P(open) or current (pA) on x-axis.");
IVALE_HELP_ONLY_CALLBACK(FxnMeanVar, "The mean current (in pA) for all fractions of the selected region of the data record.");
IVALE_HELP_ONLY_CALLBACK(FxnMeanCurrent, "The mean variance (in pA2) for all fractions of the selected region of the data record.");
IVALE_HELP_ONLY_CALLBACK(FxnSubtractBox, "Subtract the measured baseline variance (between blue cursors) from the "
                                         "variance of each section.");

// This callback ignores every event, right-clicks included, so this control has no help popup.
int FxnVarData(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnVarData);

}  // namespace ivale
