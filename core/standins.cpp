// Minimal stand-ins for routines that other parts of the program own (see
// core/standins.h). Each one is deleted when the real routine lands.
#include "core/standins.h"

#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"

#include <fstream>
#include <string>

#include "core/interface_state.h"
#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

// Stands in for the results-table routine of the response analysis: the
// table is left as start-up formatted it.
void ClearTable() {}

// Stands in for the parameter-file reader. It follows the reader's handling
// of a file that does not open: a file-selection popup offers another file,
// at most twice; after the third failed attempt it gives up silently with
// nothing changed. A file that opens is not parsed yet.
void read_parameters() {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (std::ifstream(cfgfilename)) return;
        if (attempt == 3) return;
        std::string path;
        if (ui::fileSelectPopup("", "*.mod", "*.mod", "Read Parameter File", ui::FILE_OPEN, path) !=
                ui::FILE_CANCELLED &&
            !copyToBuffer(cfgfilename, path))
            ui::messagePopup("! File error", "The path of the parameter file is too long (at most 259 characters).");
    }
}

// Stands in for the rate-table editor's indicator refresh: nothing to
// refresh until the rate-table panel has its cells.
int SetupKTabkeConc() { return 0; }

// Stands in for the response analysis's plot of the trace: the analysis
// graph shows the first ul_length samples of fp_output.
void plotanalysis() {
    ui::plotY(panelHandleAn, ANALYSIS_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
}

// Stands in for the response analysis's relabelling by unit.
void SetupAnModel() {}

// Stands in for the replot of every graph panel: the main and analysis graphs.
void Update_Graph_Panels() {
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::plotY(panelHandle, MAIN_GRAPH, fp_output, ul_length, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
    plotanalysis();
}

// Stands in for the stimulus set-up.
void SetupStimulusModel() {}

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

// Stands in for the waveform-fit objective: leaves a neutral objective.
void wave_sumofsquares(int column) { vertex[0][column] = 0.0; }

// Stands in for the variance-panel mover: nothing to show yet.
void SetVarianceFitValues() {}

}  // namespace ivale
