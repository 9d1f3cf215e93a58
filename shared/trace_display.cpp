// Shows what a data read changed in the boxes of the work panels.
#include "shared/trace_display.h"

#include "shared/held_trace.h"
#include "shared/trace_axes.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

// Each panel is updated independently; a panel whose handle is 0 or negative (not loaded) is
// skipped, and the remaining panels are still filled.
void showEpisodeBoxes() {
    struct Boxes {
        int panel, episode, count;
    };
    for (const Boxes& b : {Boxes{panelHandleWave, WAVE_EPISODE, WAVE_NUMEPISODES},
                           Boxes{panelHandleAn, ANALYSIS_EPISODE, ANALYSIS_NUMEPISODES},
                           Boxes{panelHandleVar, VAR_EPISODE, VAR_NUMEPISODES}}) {
        if (b.panel <= 0) continue;
        ui::setCtrlVal(b.panel, b.episode, currentsection);
        ui::setCtrlVal(b.panel, b.count, numepisodes);
    }
}

void showPointCountBoxes() {
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);
    // The two boxes can differ: the main panel shows ul_length, while the analysis panel shows
    // traceLength(), the length of the trace held.
    if (panelHandleAn > 0) ui::setCtrlVal(panelHandleAn, ANALYSIS_NUMPOINTS, traceLength());
}

void showSampleIntervalBoxes(bool mainOnly) {
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, adinterval);
    if (mainOnly) return;
    // The analysis box and the boxes of showTraceIntervalBoxes show traceInterval(), which can
    // differ from adinterval in the main box.
    if (panelHandleAn > 0) ui::setCtrlVal(panelHandleAn, ANALYSIS_ADINTERVAL, traceInterval());
    showTraceIntervalBoxes();
}

void showTraceIntervalBoxes() {
    // The interval is read once, so all three panels show the same value even if the held trace
    // changes between the calls.
    const float interval = traceInterval();
    if (panelHandleVar > 0) ui::setCtrlVal(panelHandleVar, VAR_ADINTERVAL, interval);
    if (panelHandleSpec > 0) ui::setCtrlVal(panelHandleSpec, SPEC_ADINTERVAL, interval);
    if (panelHandleRC > 0) ui::setCtrlVal(panelHandleRC, RC_ADINTERVAL, interval);
}

void showUnitRings() {
    if (panelHandleAn > 0) ui::setCtrlVal(panelHandleAn, ANALYSIS_UNITS, i_analysisunits);
    if (panelHandleWave > 0) ui::setCtrlVal(panelHandleWave, WAVE_UNITS, i_waveanalysisunits);
}

// Nothing happens when the file-info panel is not loaded, and an empty vector leaves the box
// empty. For example, {"a","b"} inserts "b" and then "a" above it, which reads a, b.
void fileInfoSetLines(const std::vector<std::string>& lines) {
    if (panelHandleFileInfo <= 0) return;
    ui::resetTextBox(panelHandleFileInfo, FILEINFO_INFO, "");
    // Each line goes in at the top, so the last one is inserted first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        ui::insertTextBoxLine(panelHandleFileInfo, FILEINFO_INFO, 0, *it);
}

}  // namespace ivale

namespace ivale {

void showMessagePanel(bool show) {
    if (show && panelHandleMessage > 0) {
        ui::displayPanel(panelHandleMessage);
        // The panel is drawn right away rather than at the next event pass, so it is visible while
        // the copy that follows runs.
        ui::processDrawEvents();
    }
}

void hideMessagePanel() {
    // Hides the panel whether or not showMessagePanel displayed it.
    if (panelHandleMessage > 0) ui::hidePanel(panelHandleMessage);
}

}  // namespace ivale
