// Dose-response analysis: the dose-response panel with its Hill fit, and the
// template analysis on the dose-response section of the analysis panel.
#include "analysis/dose_response.h"
#include "analysis/fit_readouts.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/fit_doubts.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "fileio/text_lines.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "fileio/text_fields.h"
#include "files/state_image.h"
#include "shared/whole_command.h"

namespace ivale {

namespace {

constexpr int POINTS = DOSE_RESPONSE_POINTS;
constexpr int MAX_TEMPLATE_POINTS = 99;
constexpr int HILL_CODE = 6;
constexpr int LIGHT_GREY = 0xC0C0C0;
constexpr int DARK_GREY = 0x808080;

// Limits of the Hill parameters when the dose-response analysis is set up:
// EC50 (M), slope, maximum, minimum.
constexpr double DEFAULT_LIMITS[5][2] = {{0.0, 0.0}, {1e-12, 0.01}, {0.1, 5.0}, {0.0, 2.0}, {0.0, 1.0}};

void setDefaultLimits() {
    for (int p = 1; p <= 4; ++p)
        for (int k = 0; k < 2; ++k) DR_hiloparameter[p][k] = hiloparameter[p][k] = DEFAULT_LIMITS[p][k];
}

bool limitsSetUp() {
    for (int p = 1; p <= 4; ++p)
        if (DR_hiloparameter[p][0] != 0.0 || DR_hiloparameter[p][1] != 0.0) return true;
    return false;
}

void copyLimitsToEngine() {
    for (int p = 1; p <= 4; ++p) {
        hiloparameter[p][0] = DR_hiloparameter[p][0];
        hiloparameter[p][1] = DR_hiloparameter[p][1];
    }
}

int pointCount() { return std::clamp(static_cast<int>(DR_num), 0, POINTS); }

void plotPoints(int panel, int graph, const float* x, const float* y, int n, int colour) {
    if (n > 0) ui::plotXY(panel, graph, x, y, n, ui::PLOT_POINTS, colour);
}

void plotCurve(int panel, int graph, const float* x, const float* y, int n, int colour) {
    if (n > 0) ui::plotXY(panel, graph, x, y, n, ui::PLOT_THIN_LINE, colour);
}

// Runs of the Hill fit on the loaded points; returns the last result.
int hillRuns(CurveFit& fit, int runs) { return simplexRuns(fit, 1, runs); }

// The fit of the dose-response panel: Plot (the count from the table, the
// points drawn first, 4 runs) or Fit (the count from the box, numrestarts + 3
// runs); both under the panel's Hill limits.
void fitPanelPoints(bool plot) {
    const int dr = panelHandleDR;
    GetDRValues();
    if (plot) {
        int last = 0;
        for (int i = 0; i < POINTS; ++i)
            if (doseresponse_data[i] != 0.0f) last = i + 1;
        DR_num = last;
        SetDRValues();
        ui::deleteGraphPlot(dr, DR_GRAPH, -1);
        plotPoints(dr, DR_GRAPH, doseresponse_conc, doseresponse_data, pointCount(), ui::COLOR_BLUE);
    }
    std::copy(fitarray[0], fitarray[0] + POINTS, lastdoseresponse_conc);
    std::copy(fitarray[1], fitarray[1] + POINTS, lastdoseresponse_data);
    // The fit-limits panel holds the Hill fit's table only after it was opened
    // for it; otherwise it gets that table first, so that reading it back
    // cannot fill the Hill limits with another fit's.
    if (expmodel != HILL_CODE || !limitsSetUp()) {
        if (!limitsSetUp()) setDefaultLimits();
        SetFitLimitValues(DR_hiloparameter, fixedvar, fvparameters, 1);
    }
    expmodel = HILL_CODE;
    numiterations = 1000;
    GetFitLimitValues(DR_hiloparameter, fixedvar, fvparameters, 1);
    // Plot fits under the Hill limits as Fit does, not under whatever limits
    // the fit made last (an exponential's) left in force.
    copyLimitsToEngine();
    CurveFit fit;
    if (DRloadfitarray(fit) < 0) return;
    if (plot && FIXED) {
        fvparameters[1] = DR_EC50;
        fvparameters[2] = DR_Hill_Slope;
        fvparameters[3] = DR_Maximum;
        fvparameters[4] = DR_Minimum;
    }
    const int result = hillRuns(fit, plot ? 4 : numrestarts + 3);
    extract(fit, result);
    const FitDoubts doubts = curveFitDoubts(fit, result, DR_hiloparameter);

    const int n = pointCount();
    plotPoints(dr, DR_GRAPH, doseresponse_conc, doseresponse_data, n, ui::COLOR_BLACK);
    plotCurve(dr, DR_GRAPH, doseresponse_conc, fitarray[2], std::min(n, numfitpts), ui::COLOR_BLUE);
    SetDRValues();
    ui::setCtrlVal(dr, DR_EVALUATIONS, numeval);
    // The sum of squares of the point shown (column 0), without the penalty
    // a fixed parameter may add to the objective.
    ui::setCtrlVal(dr, DR_SSPERPOINT, numfitpts > 0 ? fitsumofsquares / numfitpts : 0.0);
    ui::setCtrlVal(dr, DR_RESULT, result);
    markFitResult(dr, DR_RESULT, doubts);
    warnFitDoubts(doubts, HILL_CODE);
}

}  // namespace

// ---------------------------------------------------------------- panel movers

void GetDRValues() {
    const int dr = panelHandleDR;
    if (dr <= 0) return;
    for (int row = 1; row <= POINTS; ++row) {
        ui::getTableCellVal(dr, DR_DRTABLE, {row, 1}, doseresponse_conc[row - 1]);
        ui::getTableCellVal(dr, DR_DRTABLE, {row, 2}, doseresponse_data[row - 1]);
    }
    ui::getCtrlVal(dr, DR_MAXIMUM, DR_Maximum);
    ui::getCtrlVal(dr, DR_MINIMUM, DR_Minimum);
    ui::getCtrlVal(dr, DR_EC50BOX, DR_EC50);
    ui::getCtrlVal(dr, DR_HILL, DR_Hill_Slope);
    ui::getCtrlVal(dr, DR_NUMPOINTS, DR_num);
    DR_num = std::clamp(DR_num, 0.0, static_cast<double>(POINTS));
}

void SetDRValues() {
    const int dr = panelHandleDR;
    if (dr <= 0) return;
    for (int row = 1; row <= POINTS; ++row) {
        ui::setTableCellVal(dr, DR_DRTABLE, {row, 1}, doseresponse_conc[row - 1]);
        ui::setTableCellVal(dr, DR_DRTABLE, {row, 2}, doseresponse_data[row - 1]);
    }
    ui::setCtrlVal(dr, DR_MAXIMUM, DR_Maximum);
    ui::setCtrlVal(dr, DR_MINIMUM, DR_Minimum);
    ui::setCtrlVal(dr, DR_EC50BOX, DR_EC50);
    ui::setCtrlVal(dr, DR_HILL, DR_Hill_Slope);
    ui::setCtrlVal(dr, DR_NUMPOINTS, DR_num);
}

void ShowDRPanel() {
    const int dr = panelHandleDR;
    if (dr <= 0) return;
    int rows = 0;
    ui::getNumTableRows(dr, DR_DRTABLE, rows);
    if (rows < POINTS) ui::insertTableRows(dr, DR_DRTABLE, -1, POINTS - rows);
    if (rows > POINTS) ui::deleteTableRows(dr, DR_DRTABLE, POINTS + 1, -1);
    const ui::CellRange all{1, 1, POINTS, 2};
    ui::setTableCellRangeAttribute(dr, DR_DRTABLE, all, ui::ATTR_CELL_TYPE, ui::CELL_NUMERIC);
    ui::setTableCellRangeAttribute(dr, DR_DRTABLE, all, ui::ATTR_CELL_DATA_TYPE, ui::TYPE_FLOAT);
    SetDRValues();
    ui::displayPanel(dr);
}

// ---------------------------------------------------------------- dose-response panel

void FxnDRAnalysis(int, int, void*, int) {
    setDefaultLimits();
    DR_Maximum = 1.0;
    DR_Minimum = 0.0;
    DR_EC50 = 0.0001;
    DR_Hill_Slope = 1.0;
    FITLIMITS = 1;
    ShowDRPanel();
}
UI_MENU_CALLBACK(FxnDRAnalysis);

int FxnDRPlot(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) fitPanelPoints(true);
    return 0;
}
UI_CALLBACK(FxnDRPlot);

int FxnDRFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) fitPanelPoints(false);
    return 0;
}
UI_CALLBACK(FxnDRFit);

int FxnDRShow(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        plotCurve(panelHandleDR, DR_GRAPH, lastdoseresponse_conc, lastdoseresponse_data, pointCount(),
                  ui::COLOR_BLUE);
    return 0;
}
UI_CALLBACK(FxnDRShow);

int FxnDRErase(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) ui::deleteGraphPlot(panelHandleDR, DR_GRAPH, -1);
    return 0;
}
UI_CALLBACK(FxnDRErase);

int FxnDRLimits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Set limits for fitted parameters.");
    if (event != ui::EVENT_COMMIT) return 0;
    expmodel = HILL_CODE;
    SetFitLimitValues(DR_hiloparameter, fixedvar, fvparameters, 1);
    SetupFitModel();
    ui::displayPanel(panelHandleFitParam);
    return 0;
}
UI_CALLBACK(FxnDRLimits);

int FxnDRDone(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    GetDRValues();
    ui::hidePanel(panelHandleDR);
    copyToBuffer(currentpanel, lastpanel);
    return 0;
}
UI_CALLBACK(FxnDRDone);

#define IVALE_DR_BOX_CALLBACK(name) \
    int name(int, int, int, void*, int, int) { return 0; } \
    UI_CALLBACK(name)
IVALE_DR_BOX_CALLBACK(FxnTableDR);
IVALE_DR_BOX_CALLBACK(FxnDRMax);
IVALE_DR_BOX_CALLBACK(FxnDRMin);
IVALE_DR_BOX_CALLBACK(FxnDRHill);
IVALE_DR_BOX_CALLBACK(FxnDREC50);
IVALE_DR_BOX_CALLBACK(FxnDRNUM);
IVALE_DR_BOX_CALLBACK(FxnEC50);
IVALE_DR_BOX_CALLBACK(FxnMaximum);
IVALE_DR_BOX_CALLBACK(FxnHillSlope);
#undef IVALE_DR_BOX_CALLBACK

// ---------------------------------------------------------------- template analysis

std::string doseResponseTemplateName() { return derivedFileName(stimulusfilename, ".tmp"); }

std::optional<DoseResponsePoints> readDoseResponseTemplateAside(const std::string& path) {
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return std::nullopt;
    const long long length = traceLength();
    DoseResponsePoints points;
    TextLines lines(in);
    std::string line;
    while (int(points.conc.size()) < MAX_TEMPLATE_POINTS && lines.next(line)) {
        int start = 0, stop = 0;
        float c = 0.0f;
        // "start , stop , concentration", read as scanf reads "%d , %d , %f".
        if (!FieldScanner(line.c_str()).scanfInt(start).word(",").scanfInt(stop).word(",").scanfFloat(c).ok() ||
            !(c > 0.0f))
            continue;
        // Only the samples of the window that lie in the record are averaged.
        const long long first = std::clamp<long long>(start, 0, length);
        const long long end = std::clamp<long long>(stop, 0, length);
        double sum = 0.0;
        for (long long i = first; i < end; ++i) sum += fp_output[i];
        points.conc.push_back(c);
        points.data.push_back(end > first ? static_cast<float>(sum / static_cast<double>(end - first)) : 0.0f);
    }
    if (lines.refused()) {
        ui::messagePopup("! File error", path + "\n" + lines.whyRefused() + "; the template was not read.");
        return std::nullopt;
    }
    return points;
}

int readDoseResponseTemplate(const std::string& path) {
    const std::optional<DoseResponsePoints> points = readDoseResponseTemplateAside(path);
    if (!points) return -1;
    std::copy(points->conc.begin(), points->conc.end(), doseresponse_conc);
    std::copy(points->data.begin(), points->data.end(), doseresponse_data);
    return int(points->conc.size());
}

namespace {

// What the template analysis computed aside: the points measured and the
// Hill fit of them in an image of their globals, the readouts that show
// them, and the fit's verdict (no fit when there was no point to fit).
struct TemplateAnalysis {
    StateImage results;
    HeldReadouts readouts;
    FitDoubts doubts;
    bool fitted = false;
};

// The globals the template analysis writes.
StateImage templateResults() {
    StateImage im;
    im.add(doseresponse_conc);
    im.add(doseresponse_data);
    im.add(doseresponse_num);
    im.add(lastdoseresponse_conc);
    im.add(lastdoseresponse_data);
    im.add(lastdoseresponse_num);
    im.add(fit_doseresponse_data);
    for (double* v : {&DR_EC50, &DR_Hill_Slope, &DR_Maximum, &DR_Minimum, &DR_num}) im.add(*v);
    im.add(DR_hiloparameter);
    im.add(hiloparameter);
    im.add(FITLIMITS);
    im.add(expmodel);
    im.add(fitsumofsquares);
    im.add(sumsquarestot);
    im.add(goodnessoffit);
    im.add(numfitpts);
    im.add(numeval);
    return im;
}

// The points of the template in place of the curve, which becomes the
// previous one, and their Hill fit under the Hill limits (the fit context
// and the limits switch as they were after it).
bool fitTemplatePoints(const DoseResponsePoints& points, TemplateAnalysis& a) {
    lastdoseresponse_num = doseresponse_num;
    const int keep = std::clamp(doseresponse_num + 1, 0, POINTS);
    std::copy(doseresponse_conc, doseresponse_conc + keep, lastdoseresponse_conc);
    std::copy(doseresponse_data, doseresponse_data + keep, lastdoseresponse_data);
    std::copy(points.conc.begin(), points.conc.end(), doseresponse_conc);
    std::copy(points.data.begin(), points.data.end(), doseresponse_data);
    doseresponse_num = int(points.conc.size());

    const int savedLimits = FITLIMITS, savedModel = expmodel;
    FITLIMITS = 1;
    expmodel = HILL_CODE;
    // The Hill fit runs within its own limits, set up on first use.
    if (!limitsSetUp()) setDefaultLimits();
    copyLimitsToEngine();
    DR_num = doseresponse_num;
    CurveFit fit;
    a.fitted = DRloadfitarray(fit) >= 0;
    if (a.fitted) {
        const int result = hillRuns(fit, numrestarts + 1);
        // Judged as the dose-response panel's fit is, under the Hill limits
        // in force: the Result box shows 1 only without doubts, and red
        // while in doubt.
        a.doubts = curveFitDoubts(fit, result, DR_hiloparameter);
        showFitResultCode(result, &a.doubts);
        std::copy(fitarray[2], fitarray[2] + std::clamp(numfitpts, 0, POINTS), fit_doseresponse_data);
    }
    FITLIMITS = savedLimits;
    expmodel = savedModel;
    return true;
}

std::optional<TemplateAnalysis> analyseTemplateAside() {
    std::optional<DoseResponsePoints> points = readDoseResponseTemplateAside(doseResponseTemplateName());
    if (!points) {
        std::string path;
        if (ui::fileSelectPopup("", "*.tmp", "*.tmp", "Read Dose Response Analysis Template", ui::FILE_OPEN, path) ==
            ui::FILE_CANCELLED)
            return std::nullopt;
        points = readDoseResponseTemplateAside(path);
        if (!points) return std::nullopt;
    }
    TemplateAnalysis a;
    ReadoutsHeld held(a.readouts);
    std::optional<StateImage> results =
        computedAside(templateResults(), [&] { return fitTemplatePoints(*points, a); });
    if (!results) return std::nullopt;
    a.results = std::move(*results);
    return a;
}

void showTemplateAnalysis(const TemplateAnalysis& a) {
    const int an = panelHandleAn;
    ui::deleteGraphPlot(an, ANALYSIS_DRGRAPH, -1);
    plotPoints(an, ANALYSIS_DRGRAPH, doseresponse_conc, doseresponse_data, doseresponse_num, LIGHT_GREY);
    ui::setCtrlVal(an, ANALYSIS_DRMAX, DR_Maximum);
    ui::setCtrlVal(an, ANALYSIS_DREC50, DR_EC50);
    ui::setCtrlVal(an, ANALYSIS_DRHILL, DR_Hill_Slope);
    if (!a.fitted) return;
    a.readouts.show();
    ui::setGraphCursor(an, ANALYSIS_DRGRAPH, 1, DR_EC50, DR_Maximum / 2.0);
    ui::setCtrlVal(an, ANALYSIS_DRXREADOUT, DR_EC50);
    ui::setCtrlVal(an, ANALYSIS_DRYREADOUT, DR_Maximum / 2.0);
    plotCurve(an, ANALYSIS_DRGRAPH, doseresponse_conc, fit_doseresponse_data, std::clamp(numfitpts, 0, POINTS),
              LIGHT_GREY);
}

}  // namespace

// The template read (the one of the stimulus file's name, or one chosen),
// its responses measured on the trace and fitted, all aside, and taken in
// one step.
int FxnAnalyzeDR(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Plots dose-response using ascii file of 3 comma delimited columns:\nstart, stop (integers, "
                         "#pts) for calculating response amplitude and the corresponding concentration (real, "
                         "M).\nCircles are data and line is fit (simplex).");
    if (event != ui::EVENT_COMMIT) return 0;
    FitDoubts doubts;
    bool fitted = false;
    auto words = [](MemoryEnd end) {
        return wholeCommandWords(end, "analyse", "analysed", "the dose-response template",
                                 "the dose-response points and their fit are as they were");
    };
    const bool taken = runCommand(analyseTemplateAside,
                                  [&](TemplateAnalysis& a) noexcept {
                                      a.results.put();
                                      std::swap(doubts, a.doubts);
                                      fitted = a.fitted;
                                  },
                                  showTemplateAnalysis, words);
    // Why the fit is in doubt, said once.
    if (taken && fitted) runAfterCommand([&] { warnFitDoubts(doubts, HILL_CODE); }, words);
    return 0;
}
UI_CALLBACK(FxnAnalyzeDR);

int FxnDRGraph(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Plots dose-response using template ascii file (three comma delimited columns)\nwith start "
                         "(int; num points), stop (int; num points), and concentration (float) for averaging or "
                         "amplitude.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int an = panelHandleAn;
    int active = 1;
    ui::getCtrlAttribute(an, ANALYSIS_DRGRAPH, ui::ATTR_ACTIVE_CURSOR, active);
    double x = 0.0, y = 0.0;
    ui::getGraphCursor(an, ANALYSIS_DRGRAPH, active, x, y);
    ui::setCtrlVal(an, ANALYSIS_DRXREADOUT, x);
    ui::setCtrlVal(an, ANALYSIS_DRYREADOUT, y);
    return 0;
}
UI_CALLBACK(FxnDRGraph);

int FxnShowLast(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Plots the previously analyzed dose-response curve as a grey broken line");
    if (event == ui::EVENT_COMMIT)
        plotCurve(panelHandleAn, ANALYSIS_DRGRAPH, lastdoseresponse_conc, lastdoseresponse_data,
                  std::clamp(lastdoseresponse_num, 0, POINTS), DARK_GREY);
    return 0;
}
UI_CALLBACK(FxnShowLast);

}  // namespace ivale
