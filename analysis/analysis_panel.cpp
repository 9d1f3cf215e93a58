// The response-analysis panel: opening and refreshing it, its settings and
// their transfer, the unit labels, and the callbacks of its setting controls.
#include "analysis/analysis_panel.h"
#include "analysis/fit_readouts.h"
#include "shared/held_trace.h"
#include "shared/panel_hooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "analysis/trace_transforms.h"
#include "analysis/wave_panel.h"
#include "platform/ui/help_callbacks.h"
#include "engine/ms_to_samples.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"

namespace ivale {

namespace {

constexpr int TRACE_GREY = 0x808080;

// A positive handle means the panel is loaded; every public entry here returns early when it is
// not.
bool panelLoaded() { return panelHandleAn > 0; }

template <typename T>
void readBox(int control, T& value) {
    // The control's value is read straight into a variable of T, so the global's type decides what
    // is read.
    ui::getCtrlVal(panelHandleAn, control, value);
}

// A window length box shows samples x the interval of the trace held (ms);
// reading it gives the whole number of samples in the typed time.
int readLengthBox(int control) {
    double ms = 0.0;
    ui::getCtrlVal(panelHandleAn, control, ms);
    // Negative results are floored to 0 samples.
    return std::max(traceSamples(ms), 0);
}

void showLengthBox(int control, int samples) { ui::setCtrlVal(panelHandleAn, control, windowLengthMs(samples)); }

void readFlag(int control, char& flag) {
    int v = 0;
    ui::getCtrlVal(panelHandleAn, control, v);
    // Any non-zero control value is stored as 1.
    flag = static_cast<char>(v != 0);
}

// Readouts of the exponential fit, dimmed while no fit is chosen.
constexpr int fitReadouts[8] = {ANALYSIS_AMP1,       ANALYSIS_TAU1,        ANALYSIS_AMP2,
                                ANALYSIS_TAU2,       ANALYSIS_OFFSET,      ANALYSIS_SSPERPOINT,
                                ANALYSIS_EVALUATIONS, ANALYSIS_FITRESULT};

void dimFitReadouts() {
    const int model = expmodel;
    // A model outside 0..3 leaves the readouts as they are.
    if (model < 0 || model > 3) return;
    for (int control : fitReadouts) {
        int dim = model == 0;
        // Model 0 dims all eight readouts. Models 1 and 3 dim only the second amplitude and tau,
        // and model 2 dims none.
        if ((model == 1 || model == 3) && (control == ANALYSIS_AMP2 || control == ANALYSIS_TAU2)) dim = 1;
        ui::setCtrlAttribute(panelHandleAn, control, ui::ATTR_DIMMED, dim);
    }
    if (model != 0) ui::setCtrlAttribute(panelHandleAn, ANALYSIS_TAU1, ui::ATTR_LABEL_TEXT, "Tau (ms)");
}

void showUnitLabels() {
    const AnalysisUnitLabels* l = analysisUnitLabels(i_analysisunits);
    // Units with no label set leave the labels unchanged.
    if (!l) return;
    const int an = panelHandleAn;
    // The y name is the frozen-axis form unless RESCALE is exactly 1.
    ui::setCtrlAttribute(an, ANALYSIS_GRAPH, ui::ATTR_YNAME, RESCALE == 1 ? l->yname : l->ynameFrozen);
    ui::setCtrlAttribute(an, ANALYSIS_BASELINE, ui::ATTR_LABEL_TEXT, l->baseline);
    ui::setCtrlAttribute(an, ANALYSIS_BASELINEVAR, ui::ATTR_LABEL_TEXT, l->variance);
    ui::setCtrlAttribute(an, ANALYSIS_PEAK, ui::ATTR_LABEL_TEXT, l->peak);
    ui::setCtrlAttribute(an, ANALYSIS_INTEGRAL, ui::ATTR_LABEL_TEXT, l->integral);
    ui::setCtrlAttribute(an, ANALYSIS_AMP1, ui::ATTR_LABEL_TEXT, l->amplitude1);
    ui::setCtrlAttribute(an, ANALYSIS_AMP2, ui::ATTR_LABEL_TEXT, l->amplitude2);
    ui::setCtrlAttribute(an, ANALYSIS_OFFSET, ui::ATTR_LABEL_TEXT, l->offset);
    ui::setCtrlAttribute(an, ANALYSIS_DRMAX, ui::ATTR_LABEL_TEXT, l->maximum);
}

// A window that runs past the record end is moved into it: the baseline to
// 50 samples ending 5 before the end, the peak search to 500 samples ending
// 10 before it. A record too short for that gets the window from sample 0
// over what the record holds.
void repairWindows() {
    const int length = std::max(traceLength(), 1);
    const double recordMs = static_cast<double>(traceLength()) * traceInterval();
    // Repairs only a window whose end in ms passes the record's length in ms.
    if (recordMs < baselinepos + static_cast<double>(numbaselinepts) * traceInterval()) {
        // For example, a 1000-sample record gives a baseline start of 945 and a count of clamp(50,
        // 1, 50) = 50, ending at 995. A 30-sample record gives start 0 and count 25, and a
        // 3-sample record still gets one sample.
        const int start = std::max(length - 55, 0);
        numbaselinepts = std::clamp(length - start - 5, 1, 50);
        baselinepos = static_cast<float>(start * static_cast<double>(traceInterval()));
        ui::setCtrlVal(panelHandleAn, ANALYSIS_BASELINEPOS, baselinepos);
        showLengthBox(ANALYSIS_BASELINELEN, numbaselinepts);
        placeWindowCursor(1, windowCursorX(1));
        placeWindowCursor(2, windowCursorX(2));
    }
    if (recordMs < analysispos + static_cast<double>(numpeaksearchpts) * traceInterval()) {
        // For example, 1000 samples give a search from 490 for 500 samples, ending at 990. A
        // 30-sample record gives start 0 and count 20, and this count may fall to 0.
        const int start = std::max(length - 510, 0);
        numpeaksearchpts = std::clamp(length - start - 10, 0, 500);
        analysispos = static_cast<float>(start * static_cast<double>(traceInterval()));
        ui::setCtrlVal(panelHandleAn, ANALYSIS_ANALYSISPOS, analysispos);
        showLengthBox(ANALYSIS_PEAKSEARCHLEN, numpeaksearchpts);
        placeWindowCursor(3, windowCursorX(3));
        placeWindowCursor(4, windowCursorX(4));
    }
}

// The expand and compress buttons by the length shown.
void dimLengthButtons() {
    // The limits match the buttons: Expand stops at 10 samples, and Compress is capped at the
    // trace length.
    const int expandDim = i_analysislength <= 10 ? 1 : 0;
    const int compressDim = i_analysislength >= traceLength() ? 1 : 0;
    ui::setCtrlAttribute(panelHandleAn, ANALYSIS_EXPAND, ui::ATTR_DIMMED, expandDim);
    ui::setCtrlAttribute(panelHandleAn, ANALYSIS_COMPRESS, ui::ATTR_DIMMED, compressDim);
}

// Digits of the time axis: 2 below a 10 ms record, 1 below 100 ms, else 0.
int timeAxisPrecision() {
    // For example, 1000 samples at 0.005 ms is 5 ms, so 2 digits; at 0.05 ms it is 50 ms and 1
    // digit.
    const double ms = static_cast<double>(traceLength()) * traceInterval();
    return ms < 10.0 ? 2 : (ms < 100.0 ? 1 : 0);
}

}  // namespace

double windowLengthMs(int samples) {
    // The interval as the shortest decimal that names its float.
    char text[32];
    // to_chars gives the shortest text that reads back as the same float, and from_chars reads it
    // as a double. A 0.1f interval thus becomes 0.1 rather than 0.100000001..., and 3 samples show
    // as 0.3 ms. If parsing fails, the widened float is kept.
    const auto end = std::to_chars(text, text + sizeof text, traceInterval()).ptr;
    double interval = traceInterval();
    std::from_chars(text, end, interval);
    return static_cast<double>(samples) * interval;
}

int plotanalysis() {
    if (!panelLoaded()) return 0;
    const int n = traceLength();
    // Returns the plot from plotY, or 0 when the panel is not loaded or the trace is empty.
    return n > 0 ? ui::plotY(panelHandleAn, ANALYSIS_GRAPH, fp_output, n, ui::PLOT_THIN_LINE, TRACE_GREY) : 0;
}

void showResultsFile(const char* name) {
    if (!panelLoaded()) return;
    // A null or empty name shows "none open".
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT,
                   name && *name ? "Results file: " + std::string(name) : std::string("Results file: none open"));
}

void GetAnValues() {
    if (!panelLoaded()) return;
    readBox(ANALYSIS_FRACDECAY, fracdecaytime);
    // Length boxes show ms, so they are converted back to whole samples through readLengthBox
    // rather than read raw.
    numpeaksearchpts = readLengthBox(ANALYSIS_PEAKSEARCHLEN);
    readBox(ANALYSIS_PEAKAVE, numpeakavepts);
    numbaselinepts = readLengthBox(ANALYSIS_BASELINELEN);
    readBox(ANALYSIS_BASELINEPOS, baselinepos);
    readBox(ANALYSIS_ANALYSISPOS, analysispos);
    readBox(ANALYSIS_RISESTART, fracrisestart);
    readBox(ANALYSIS_RISEEND, fracriseend);
    readBox(ANALYSIS_FITMODEL, expmodel);
    readBox(ANALYSIS_PARSE, parse);
    readBox(ANALYSIS_NUMFITPTS, numfitpts);
    readBox(ANALYSIS_ITERATIONS, numiterations);
    readBox(ANALYSIS_RESTARTS, numrestarts);
    readBox(ANALYSIS_TOLERANCE, anfractolerance);
    readBox(ANALYSIS_DUALSPEED, numdualfitpts);
    // Dual-speed fitting is on whenever the dual-point count is at least 1; there is no separate
    // switch.
    DUALFIT = static_cast<char>(numdualfitpts >= 1);
    readBox(ANALYSIS_FITSTART, startfitpts);
    readBox(ANALYSIS_LATENCYPOS, latencypos);
    readBox(ANALYSIS_LATENCYFRAC, latencyfrac);
    readBox(ANALYSIS_AUTOSAVEMEAS, AUTOSAVEMEASURES);
    readBox(ANALYSIS_VERIFYMEAS, VERIFYMEASURES);
    readBox(ANALYSIS_RSCM, AUTORSCM);
    readBox(ANALYSIS_OVERLAPSW, OVERLAP);
    readBox(ANALYSIS_RESCALESW, RESCALE);
    readBox(ANALYSIS_LOCKCURSORSW, LOCKCURSORS);
    readBox(ANALYSIS_UNITS, i_analysisunits);
    readFlag(ANALYSIS_EXTRAPOLATESW, EXTRAPOLATE);
}
// Runs during static initialization and installs GetAnValues as getAnValuesHook; the bool only
// carries the assignment.
[[maybe_unused]] static const bool getAnValuesHookBound = (getAnValuesHook = GetAnValues, true);

void showTraceWindowLengths() {
    if (panelLoaded()) {
        showLengthBox(ANALYSIS_PEAKSEARCHLEN, numpeaksearchpts);
        showLengthBox(ANALYSIS_BASELINELEN, numbaselinepts);
    }
    // The wave panel's lengths are refreshed even when this panel is not loaded.
    showWaveWindowLengths();
}

void showTraceHeld() {
    showTraceWindowLengths();
    clearFitReadouts();
}
// Installs showTraceHeld as traceHeldHook during static initialization, in the same way as the
// hook above.
[[maybe_unused]] static const bool traceHeldHookBound = (traceHeldHook = showTraceHeld, true);

void SetAnValues() {
    if (!panelLoaded()) return;
    const int an = panelHandleAn;
    ui::setCtrlVal(an, ANALYSIS_FRACDECAY, fracdecaytime);
    // Lengths are written in ms through showLengthBox, the inverse of readLengthBox.
    showLengthBox(ANALYSIS_PEAKSEARCHLEN, numpeaksearchpts);
    ui::setCtrlVal(an, ANALYSIS_PEAKAVE, numpeakavepts);
    showLengthBox(ANALYSIS_BASELINELEN, numbaselinepts);
    ui::setCtrlVal(an, ANALYSIS_BASELINEPOS, baselinepos);
    ui::setCtrlVal(an, ANALYSIS_ANALYSISPOS, analysispos);
    ui::setCtrlVal(an, ANALYSIS_RISESTART, fracrisestart);
    ui::setCtrlVal(an, ANALYSIS_RISEEND, fracriseend);
    ui::setCtrlVal(an, ANALYSIS_FITMODEL, expmodel);
    ui::setCtrlVal(an, ANALYSIS_PARSE, parse);
    ui::setCtrlVal(an, ANALYSIS_NUMFITPTS, numfitpts);
    ui::setCtrlVal(an, ANALYSIS_ITERATIONS, numiterations);
    ui::setCtrlVal(an, ANALYSIS_RESTARTS, numrestarts);
    ui::setCtrlVal(an, ANALYSIS_TOLERANCE, anfractolerance);
    ui::setCtrlVal(an, ANALYSIS_DUALSPEED, numdualfitpts);
    ui::setCtrlVal(an, ANALYSIS_FITSTART, startfitpts);
    ui::setCtrlVal(an, ANALYSIS_LATENCYPOS, latencypos);
    ui::setCtrlVal(an, ANALYSIS_LATENCYFRAC, latencyfrac);
    // Flags are written as 0 or 1 whatever non-zero value they hold.
    ui::setCtrlVal(an, ANALYSIS_AUTOSAVEMEAS, AUTOSAVEMEASURES != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_VERIFYMEAS, VERIFYMEASURES != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_RSCM, AUTORSCM != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_OVERLAPSW, OVERLAP != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_RESCALESW, RESCALE != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_LOCKCURSORSW, LOCKCURSORS != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_UNITS, i_analysisunits);
    ui::setCtrlVal(an, ANALYSIS_EXTRAPOLATESW, EXTRAPOLATE != 0 ? 1 : 0);
    ui::setCtrlVal(an, ANALYSIS_DATAFILE, datafilename);
}

void SetupAnModel() {
    if (!panelLoaded()) return;
    // The panel is read first, so expmodel and the other settings are current before the fit
    // context is set up.
    GetAnValues();
    ui::setCtrlVal(panelHandleAn, ANALYSIS_DATAFILE, datafilename);
    // Every fit model except 10 clears all nine fit limits.
    if (expmodel != 10) ClearFitLims(1, 1, 1, 1, 1, 1, 1, 1, 1);
    dimFitReadouts();
    char text[64];
    // Record length in ms in exponent form; for example, 1000 samples at 0.1 ms show as
    // 1.000e+02ms.
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(traceInterval()) * traceLength());
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RECORDLENGTH, text);
    // The result code stays with the fit values it belongs to.
    showKeptFitResultCode();
    SetupFitModel();
    // The unit labels go last; the y name depends on the RESCALE value just read.
    showUnitLabels();
}

void UpdateAnalysisPanel() {
    if (!panelLoaded()) return;
    GetAnValues();
    // Re-reads the settings and then re-places every cursor by them.
    placeAnalysisCursors();
}

void SetupAnalysisPanel() {
    if (!panelLoaded()) return;
    const int an = panelHandleAn;
    for (int row = 1; row <= RESULTS_TABLE_ROWS; ++row)
        ui::setTableCellVal(an, ANALYSIS_RESULTS, {row, 1}, row);
    // Model 8 is not kept on this panel; it is swapped for the model held in tempexpmodel.
    if (expmodel == 8) {
        expmodel = tempexpmodel;
        ui::setCtrlVal(an, ANALYSIS_FITMODEL, expmodel);
    }
    copyToBuffer(currentpanel, "AN");
    // Only panels with a positive handle are hidden; unloaded ones are skipped.
    for (int panel : {panelHandleStim, panelHandleSC, panelHandleVar, panelHandleSpec})
        if (panel > 0) ui::hidePanel(panel);
    ui::displayPanel(an);

    GetAnValues();
    SetFitLimitValues(an_hiloparameter, fixedvar, fvparameters, 1);
    ui::setPanelAttribute(an, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    // Graph x stays in samples; a gain of the interval makes the axis labels read in ms.
    ui::setCtrlAttribute(an, ANALYSIS_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(traceInterval()));
    ui::setCtrlAttribute(an, ANALYSIS_GRAPH, ui::ATTR_XPRECISION, timeAxisPrecision());
    ui::setCtrlVal(an, ANALYSIS_ADINTERVAL, traceInterval());
    ui::setCtrlVal(an, ANALYSIS_NUMPOINTS, traceLength());
    showResultsFile(RESULTSFILE ? resultsfilename : nullptr);
    SetupAnModel();
    // Without data, setup stops after the model and labels; no cursors, windows or plot are
    // touched.
    if (!DATAPRESENT) return;

    showWindowCursorsInView();
    // Windows are repaired after the visibility pass and before the cursors are re-placed at the
    // end.
    repairWindows();
    // The shown length is kept between 10 and the trace length; a trace shorter than 10 samples
    // gives its own length.
    i_analysislength = std::min(std::max(i_analysislength, 10), traceLength());
    dimLengthButtons();
    // With OVERLAP on, earlier plots stay and the new trace is drawn over them.
    if (!OVERLAP) ui::deleteGraphPlot(an, ANALYSIS_GRAPH, -1);
    // Skipped while zoomed so the manual zoom ranges survive.
    if (!ZOOM) Rescale();
    plotanalysis();
    showCursorReadouts();
    // The zoom corners cannot be dragged outside the zoom and horizontal-cursor actions.
    for (int cursor : {5, 6}) ui::setCursorAttribute(an, ANALYSIS_GRAPH, cursor, ui::ATTR_CURSOR_ENABLED, 0);
    UpdateAnalysisPanel();
    ui::displayPanel(an);
}

// ---------------------------------------------------------------- opening and closing

void Analysis(int, int, void*, int) {
    copyToBuffer(currentpanel, "AN");
    // Opening the panel from the menu always shows the full record.
    i_analysislength = traceLength();
    SetupAnalysisPanel();
}
UI_MENU_CALLBACK(Analysis);

int AnalysisButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        i_analysislength = traceLength();
        SetupAnalysisPanel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Go to Analysis Panel to measure parameters (e.g. peak, rise, decay, etc.)\n of simulated responses");
    }
    return 0;
}
UI_CALLBACK(AnalysisButton);

int QuitAnalysis(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetAnValues();
        // The modelling panel's values are read as well, since control returns to that panel.
        GetModValues();
        ui::hidePanel(panelHandleAn);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Return to main Modelling Panel");
    }
    return 0;
}
UI_CALLBACK(QuitAnalysis);

// The fit-model selector: the panel read again and the fit context set up.
int AN_Expmodel(int, int, int event, void*, int, int) {
    // Every event, not only a commit, re-reads the panel and sets up the fit model; a commit does
    // it a second time.
    GetAnValues();
    SetupAnModel();
    if (event == ui::EVENT_COMMIT) {
        GetAnValues();
        SetupAnModel();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Switch exponential fitting model between single or dual components.");
    return 0;
}
UI_CALLBACK(AN_Expmodel);

int FxnDoneAnalysis(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetAnValues();
        ui::hidePanel(panelHandleAn);
        // currentpanel goes back to the name held in lastpanel.
        copyToBuffer(currentpanel, lastpanel);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Close Analysis Panel");
    }
    return 0;
}
UI_CALLBACK(FxnDoneAnalysis);

// ---------------------------------------------------------------- window settings

namespace {

// The window as the globals hold it (before the box is read) is cut to end 10
// samples before the record end when it runs past it.
void clampWindowLength(float startMs, int& count, int lengthBox) {
    // Same cut as when dragging. For example, with 1000 samples, a start of 90 ms at 0.1 ms and a
    // count of 200, the count becomes 90 if traceSamples gives 900 for the start. The box is
    // rewritten at once.
    if (static_cast<double>(startMs) + static_cast<double>(count) * traceInterval() >
        static_cast<double>(traceLength()) * traceInterval()) {
        count = std::max(traceLength() - traceSamples(startMs) - 10, 0);
        showLengthBox(lengthBox, count);
    }
}

int windowBoxCallback(int event, const char* help, float* startMs, int* count, int lengthBox) {
    if (event == ui::EVENT_COMMIT) {
        // Start boxes pass null and only refresh. A length box is cut first, so
        // UpdateAnalysisPanel then reads the cut value back from the box.
        if (startMs) clampWindowLength(*startMs, *count, lengthBox);
        UpdateAnalysisPanel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup(help);
    }
    return 0;
}

}  // namespace

int FxnPeakSearchPts(int, int, int event, void*, int, int) {
    return windowBoxCallback(event,
                             "Duration (ms) of the window searched for the peak, from Start Analysis "
                             "(right red cursor).",
                             &analysispos, &numpeaksearchpts, ANALYSIS_PEAKSEARCHLEN);
}
UI_CALLBACK(FxnPeakSearchPts);

int FxnBaselinePts(int, int, int event, void*, int, int) {
    return windowBoxCallback(event,
                             "Duration (ms) of the baseline window averaged for the baseline and its "
                             "variance (right blue cursor).",
                             &baselinepos, &numbaselinepts, ANALYSIS_BASELINELEN);
}
UI_CALLBACK(FxnBaselinePts);

int FxnBaselinePosition(int, int, int event, void*, int, int) {
    return windowBoxCallback(event,
                             "Start (ms) of the baseline window (left blue cursor); it is taken in "
                             "whole milliseconds.",
                             nullptr, nullptr, 0);
}
UI_CALLBACK(FxnBaselinePosition);

int FxnStartAnalysis(int, int, int event, void*, int, int) {
    return windowBoxCallback(event,
                             "Start (ms) of the peak search, the integral and the analysis window "
                             "(left red cursor).",
                             nullptr, nullptr, 0);
}
UI_CALLBACK(FxnStartAnalysis);

// ---------------------------------------------------------------- display switches

int FxnRescale(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetAnValues();
        // Rescale runs before SetupAnModel, which then sets the y name for the new RESCALE value.
        Rescale();
        SetupAnModel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Automatically rescale the Y-axis.\nAuto Rescale must be enabled.");
    }
    return 0;
}
UI_CALLBACK(FxnRescale);

int FxnLockCursors(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetAnValues();
        // Re-placing the cursors applies the new LOCKCURSORS state at once.
        UpdateAnalysisPanel();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Lock free cursors to trace.");
    }
    return 0;
}
UI_CALLBACK(FxnLockCursors);

int FxnOverlap(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        GetAnValues();
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Overlap display of different episodes.");
    return 0;
}
UI_CALLBACK(FxnOverlap);

int FxnExtrapolate(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        GetAnValues();
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Extrapolate Peak amplitude to start of peak search (left red cursor).");
    return 0;
}
UI_CALLBACK(FxnExtrapolate);

namespace {

// y range from a factor box: with the y axis frozen the box scales one end of
// the frozen range; with auto-rescale both axes follow the data.
void applyYFactor(int box, bool lower) {
    const int an = panelHandleAn;
    // Frozen axis: only the chosen end changes, and the other keeps the axis's current value. For
    // example, d_ymin -50 with factor 1.2 gives a lower end of -60.
    if (RESCALE == 0) {
        double factor = 1.0, ymin = 0.0, ymax = 0.0;
        ui::getCtrlVal(an, box, factor);
        ui::getAxisRange(an, ANALYSIS_GRAPH, ui::AXIS_Y, ymin, ymax);
        if (lower)
            ymin = d_ymin * factor;
        else
            ymax = d_ymax * factor;
        ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_MANUAL, ymin, ymax);
        // In both branches the x axis goes back to automatic scaling.
        ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
    } else {
        ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
        ui::setAxisScalingMode(an, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
    }
    // Cursors are re-placed after the axis change.
    UpdateAnalysisPanel();
}

}  // namespace

int FxnYMin(int, int, int event, void*, int, int) {
    // The factor box's own value is used for the lower end.
    if (event == ui::EVENT_COMMIT) applyYFactor(ANALYSIS_YMINFACTOR, true);
    return 0;
}
UI_CALLBACK(FxnYMin);

int FxnYMax(int, int, int event, void*, int, int) {
    // The factor box's own value is used for the upper end.
    if (event == ui::EVENT_COMMIT) applyYFactor(ANALYSIS_YMAXFACTOR, false);
    return 0;
}
UI_CALLBACK(FxnYMax);

}  // namespace ivale
