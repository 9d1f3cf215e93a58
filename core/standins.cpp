// Minimal stand-ins for routines that other parts of the program own (see
// core/standins.h). Each one is deleted when the real routine lands.
#include "core/standins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "core/interface_state.h"
#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "files/datafile_read.h"
#include "files/datafile_state.h"
#include "files/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/variance_state.h"

namespace ivale {

// Stands in for the results-table routine of the response analysis: the
// table is left as start-up formatted it.
void ClearTable() {}


// Stands in for the response analysis's plot of the trace: the analysis
// graph shows the first ul_length samples of fp_output.
void plotanalysis() {
    ui::plotY(panelHandleAn, ANALYSIS_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
}

// Stands in for the response analysis's relabelling by unit.
void SetupAnModel() {}

// Stands in for the replot of every graph panel: the main, analysis and RC
// correction graphs, and the filtered trace of the variance and spectrum
// panels.
void Update_Graph_Panels() {
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::plotY(panelHandle, MAIN_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    plotanalysis();
    if (panelHandleRC > 0) {
        ui::deleteGraphPlot(panelHandleRC, RC_TRACEGRAPH, -1);
        ui::plotY(panelHandleRC, RC_TRACEGRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    }
    if (DATAPRESENT) BW_bandpass_filter();
}

// Stands in for the response-analysis settings reader.
void GetAnValues() {}

// Stands in for the response measurement: the baseline is the first sample,
// the peak the sample that deviates most from it.
void AnalyzeEvent() {
    const int n = std::clamp(ul_length, 0, MAXDATAPTS);
    if (n == 0) return;
    baseline = fp_output[0];
    fpeak = baseline;
    for (int i = 1; i < n; ++i)
        if (std::fabs(fp_output[i] - baseline) > std::fabs(fpeak - baseline)) fpeak = fp_output[i];
}

// Stands in for the dose-response panel: shown as loaded.
void ShowDRPanel() {
    if (panelHandleDR > 0) ui::displayPanel(panelHandleDR);
}

namespace {
bool confirmQuit() { return ui::confirmPopup("", "Are you ready to exit Ionvale ?") == 1; }
}  // namespace

// Stands in for the main window's panel callback: the close event asks to quit.
int FxnPanel(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
             int /*eventData2*/) {
    if (event == ui::EVENT_CLOSE && confirmQuit()) ui::quitUserInterface(0);
    return 0;
}
UI_CALLBACK(FxnPanel);

// Stands in for the quit menu command.
void ShutDown(int /*menuBar*/, int /*menuItem*/, void* /*callbackData*/, int /*panel*/) {
    if (confirmQuit()) ui::quitUserInterface(0);
}
UI_MENU_CALLBACK(ShutDown);

// Stands in for the dwell-time likelihood objective (single-channel fit):
// leaves a neutral objective in the column.
void sc_sumofsquares(int column) { vertex[0][column] = 0.0; }


// Stands in for the analysis panel set-up: the trace is replotted.
void SetupAnalysisPanel() {
    if (panelHandleAn <= 0) return;
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    plotanalysis();
}

// ---- Stand-ins for the movers the parameter-file reader and writer call.
// Each does nothing: the globals stay as they are until the owning panel's
// real mover lands.

// Stands in for the analysis panel's settings writer.
void SetAnValues() {}
// Stands in for the wave-average panel's settings writer.
void SetWaveValues() {}

// ---- Stand-ins for what the simulation engine calls. Each does nothing: the
// engine calls them where a run needs them and works without their effect.

// Stand-ins for the counts of the response analysis's results file.
int i_numanalyzedevents = 0;
int i_lasteventwritten = 0;
// ---- Stand-ins for what the results and table files read of other parts.
// Variance measurement of the variance panel (mean current and variance of
// the analysed region).
float f_meancurrent = 0.0f;
float f_meanvariance = 0.0f;
// Dwell-time fit of the single-channel panel.
float sc_tau1 = 1.0f, sc_tau2 = 1.0f, sc_tau3 = 1.0f, sc_tau4 = 1.0f, sc_tau5 = 1.0f, sc_tau6 = 1.0f;
float sc_area1 = 0.0f, sc_area2 = 0.0f, sc_area3 = 0.0f, sc_area4 = 0.0f, sc_area5 = 0.0f, sc_area6 = 0.0f;
int sc_tau1onoff = 1, sc_tau2onoff = 0, sc_tau3onoff = 0, sc_tau4onoff = 0, sc_tau5onoff = 0, sc_tau6onoff = 0;
int i_workinghistogram = 0;
int i_scnumfitevents = 0;
float sc_predictedevents = 0.0f;
// Stands in for the single-channel panel's fit-settings reader: the globals
// are taken as they stand.
void GetSCFitValues() {}
// Next free row of the analysis results table (response analysis), 1.
int itableposition = 1;

// Stand-in for the variance export of an analysed series: nothing is written.
void exportvariance(const char* /*path*/) {}



// Stands in for the fit-limits panel set-up: names the rows of the parameters
// that the fit context in expmodel uses and blanks the others.
void SetupFitModel() {
    if (panelHandleFitParam <= 0) return;
    struct Names {
        int code;
        const char* names[8];
    };
    static const Names table[] = {
        {1, {"Amp1", "Tau1", "Offset"}},
        {2, {"Amp1", "Tau1", "Amp2", "Tau2", "Offset"}},
        {3, {"Amp1", "Tau1", "Offset"}},
        {6, {"EC50", "Slope", "Max", "Min"}},
        {7, {"Popen1", "Popen2", "Popen3", "Popentot", "Conduct1", "Conduct2", "Conduct3", "#Channels"}},
        {-7, {"Current", "#Channels", "Baseline"}},
        {-8, {"Fc1", "Gzero1", "Fc2", "Gzero2"}},
    };
    const Names* names = nullptr;
    for (const Names& n : table)
        if (n.code == expmodel) names = &n;
    for (int v = 1; v <= 72; ++v) {
        const char* name = names && v <= 8 && names->names[v - 1] ? names->names[v - 1] : "";
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_NAME1 + v - 1, name);
    }
}

// Stands in for the whole-file ABF reader of the series-resistance
// correction: reads every episode of datafilename with stfileread32 and puts
// them end to end into values. ul_length stays as it was when the first
// episode cannot be read.
void stfileRsRmCorrect(float* values, int count) {
    const int length = ul_length;
    std::vector<float> episode(static_cast<std::size_t>(std::clamp(count, 0, MAXDATAPTS)));
    int stored = 0;
    for (int section = 1; section <= std::max(numepisodes, 1) && stored < count; ++section) {
        currentsection = section;
        ul_length = 0;
        stfileread32(episode.data(), count);
        if (ul_length <= 0) break;
        const int n = std::min(ul_length, count - stored);
        std::copy_n(episode.begin(), n, values + stored);
        stored += n;
    }
    currentsection = 1;
    ul_length = stored > 0 ? stored : length;
}

// Stands in for the results-file row of the variance panel.
void variancebackup() {
    std::FILE* f = std::fopen(resultsfilename, "at");
    if (!f) return;
    if (RESULTSFILE == 0) {
        RESULTSFILE = 1;
        std::fprintf(f, "\"Datafilename\",\"episode\",\"base current(pA)\",\"base var (pA2)\",\"current(pA)\","
                        "\"var (pA2)\",\"current-base (pA)\",\"var-base (pA2)\",\" unitary current (pA)\"\n");
    }
    const double current = f_meancurrent - baseline, variance = f_meanvariance - baselinevariance;
    std::fprintf(f, "\"%s\",%d, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f\n", datafilename, currentsection,
                 double(baseline), double(baselinevariance), double(f_meancurrent), double(f_meanvariance), current,
                 variance, variance / current);
    std::fclose(f);
}

}  // namespace ivale
