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
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"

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
// Next free row of the analysis results table (response analysis), 1.
int itableposition = 1;


// Stands in for the analysis panel's fitted curve (response analysis): no
// curve drawn yet.
float xarray[FIT_PLOT_POINTS];
float yarray[FIT_PLOT_POINTS];
int i_numfitplotpts = 0;

}  // namespace ivale
