// The main window's own commands. See main_panel.h.
#include "core/main_panel.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/shared_state.h"
#include "model/grid_panel.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

constexpr const char* QUIT_QUESTION = "Are you ready to exit Ionvale ?";

void askToQuit(const char* question) {
    if (ui::confirmPopup("", question) == 1) ui::quitUserInterface(0);
}

// The work and edit panels that cover the model editors.
void hideWorkPanels() {
    for (int panel : {panelHandleAn, panelHandleStim, panelHandleFitParam, panelHandleFitData,
                      panelHandleVar, panelHandleSpec, panelHandleConc, panelHandleRC, panelHandleSC})
        if (panel > 0) ui::hidePanel(panel);
}

}  // namespace

// ---------------------------------------------------------------- editors

void FxnTableModel(int, int, void*, int) {
    copyToBuffer(currentpanel, "MN");
    hideWorkPanels();
    showTableEditor();
}
UI_MENU_CALLBACK(FxnTableModel);

void FxnMainModel(int, int, void*, int) {
    copyToBuffer(currentpanel, "MN");
    hideWorkPanels();
    showGridEditor();
}
UI_MENU_CALLBACK(FxnMainModel);

// ---------------------------------------------------------------- quitting

int FxnPanel(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_CLOSE) askToQuit(QUIT_QUESTION);
    return 0;
}
UI_CALLBACK(FxnPanel);

int MainPanel(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(MainPanel);

int Shutdown(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Terminates the program");
    // The button quits as File > Quit and the window's close do: a line on a
    // console nobody may be watching is no answer to a button.
    if (event == ui::EVENT_COMMIT) askToQuit(QUIT_QUESTION);
    return 0;
}
UI_CALLBACK(Shutdown);

void ShutDown(int, int, void*, int) { askToQuit(QUIT_QUESTION); }
UI_MENU_CALLBACK(ShutDown);

// ---------------------------------------------------------------- file information

void FxnFileInfo(int, int, void*, int) { ui::displayPanel(panelHandleFileInfo); }
UI_MENU_CALLBACK(FxnFileInfo);

int FnxCloseFileInfo(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Close File Information Panel");
    if (event == ui::EVENT_COMMIT) ui::hidePanel(panelHandleFileInfo);
    return 0;
}
UI_CALLBACK(FnxCloseFileInfo);

// ---------------------------------------------------------------- graph cursors

void ReportCursors() {
    ui::getGraphCursor(panelHandle, MAIN_GRAPH, 1, cursor_data_x1, cursor_data_y1);
    ui::getGraphCursor(panelHandle, MAIN_GRAPH, 2, cursor_data_x2, cursor_data_y2);
    // The window in whole samples: from the left cursor over the distance
    // between the two (clamped into int range; analyzebaseline keeps it
    // inside the record).
    auto toSamples = [](double x) {
        return static_cast<int>(std::clamp(std::trunc(x), -2147483647.0, 2147483647.0));
    };
    const int start = toSamples(std::min(cursor_data_x1, cursor_data_x2));
    const int length = toSamples(std::fabs(cursor_data_x2 - cursor_data_x1));
    analyzebaseline(start, length);

    // The cursors stand on the trace shown, at the interval it holds.
    const double dt = traceInterval();
    const struct {
        int box;
        double value;
    } readouts[] = {
        {MAIN_CURSORT1, cursor_data_x1 * dt},
        {MAIN_CURSORT2, cursor_data_x2 * dt},
        {MAIN_CURSORY1, cursor_data_y1},
        {MAIN_CURSORY2, cursor_data_y2},
        {MAIN_CURSORDT, (cursor_data_x2 - cursor_data_x1) * dt},
        {MAIN_CURSORDY, cursor_data_y2 - cursor_data_y1},
        {MAIN_CURSORMEAN, baseline},
        {MAIN_CURSORVAR, baselinevariance},
    };
    for (const auto& r : readouts) ui::setCtrlVal(panelHandle, r.box, r.value);
}

int FxnWaveformData(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Simulated data; cursors mark area for calculating mean and variance.");
    if (event != ui::EVENT_COMMIT) return 0;
    int active = 0;
    ui::getCtrlAttribute(panel, control, ui::ATTR_ACTIVE_CURSOR, active);
    if (active == 1 || active == 2) ui::setCtrlAttribute(panel, control, ui::ATTR_ACTIVE_CURSOR, active);
    ReportCursors();
    return 0;
}
UI_CALLBACK(FxnWaveformData);

int FxnMean(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Cursor measurements; Mean and diff of simulated data between cursors.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandle, MAIN_FC2, Fc_cutoff);
    ui::setCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
    ui::setCtrlVal(panelHandle, MAIN_AUTOFC, Fc_cutoff);
    return 0;
}
UI_CALLBACK(FxnMean);

IVALE_HELP_ONLY_CALLBACK(FxnVar, "Variance of simulated data between cursors.");

// Does what its help says: puts both cursors on the trace shown, at the
// sample under each, and reports them again. (Dragging a cursor reports it
// too, but a cursor left alone keeps the value of the trace it was dropped
// on, which a run or a read since has replaced.)
int FxnCursorButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Update the mean current and variance reported on panle after moving cursors.");
    if (event != ui::EVENT_COMMIT) return 0;
    MainGraphTrace shown;
    const int length = std::clamp(mainGraphTrace(shown) ? shown.length : ul_length, 0, MAXDATAPTS);
    for (int cursor : {1, 2}) {
        double x = 0.0, y = 0.0;
        if (length <= 0 || ui::getGraphCursor(panelHandle, MAIN_GRAPH, cursor, x, y) < 0) continue;
        const double sample = std::clamp(std::round(x), 0.0, static_cast<double>(length - 1));
        ui::setGraphCursor(panelHandle, MAIN_GRAPH, cursor, sample, fp_output[static_cast<int>(sample)]);
    }
    ReportCursors();
    return 0;
}
UI_CALLBACK(FxnCursorButton);

}  // namespace ivale
