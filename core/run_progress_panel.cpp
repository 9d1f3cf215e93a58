/*
 * Connects the run engine's progress and stop interface to the panels. A static initializer run
 * before main installs the hook set, a busy begin/end binding and STOPRUN as the stop flag, so the
 * engine calls these functions for progress, event processing, the stop toggle and the busy state.
 * The stop-toggle hooks look up the toggle of the work now running in a table of panel handle and
 * control. Progress and toggle access are skipped while that handle is not positive.
 */
#include "core/run_progress_panel.h"

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/shared_state.h"

namespace ivale {

namespace {

// The stop toggle of each kind of work: its panel handle and control.
struct ToggleEntry {
    StopToggle toggle;
    // A pointer, so the handle is read when called, after the panels are loaded, not when this
    // table is built.
    const int* panel;
    int ctrl;
};
const ToggleEntry kToggles[] = {
    {StopToggle::Main, &panelHandle, MAIN_STOP},
    {StopToggle::Analysis, &panelHandleAn, ANALYSIS_STOPAN},
    {StopToggle::SingleChannel, &panelHandleSC, SC_STOP},
    {StopToggle::WaveFit, &panelHandleFitData, FITDATA_STOP},
};

const ToggleEntry& toggleEntry(StopToggle toggle) {
    for (const ToggleEntry& e : kToggles)
        if (e.toggle == toggle) return e;
    // A toggle missing from the table uses the main panel's entry.
    return kToggles[0];
}

void panelShowProgress(double fraction) {
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_PROGRESS, fraction);
}
void panelProcessEvents() { ui::processSystemEvents(); }
int panelReadStopToggle() {
    const ToggleEntry& t = toggleEntry(runWorkToggle());
    int value = 0;
    if (*t.panel > 0) ui::getCtrlVal(*t.panel, t.ctrl, value);
    return value;
}
void panelSetStopToggle(int value) {
    const ToggleEntry& t = toggleEntry(runWorkToggle());
    if (*t.panel > 0) ui::setCtrlVal(*t.panel, t.ctrl, value);
}
void panelShowInterrupted(const char* text) { ui::messagePopup("!", text); }

void panelBeginBusy(StopToggle toggle) {
    const ToggleEntry& t = toggleEntry(toggle);
    ui::beginBusy(*t.panel, t.ctrl);
}
void panelEndBusy() { ui::endBusy(); }

// Bound before main runs, as the hooks were always there.
[[maybe_unused]] const bool bound = [] {
    setRunProgressHooks(mainPanelProgressHooks());
    RunWorkBinding b;
    b.beginBusy = panelBeginBusy;
    b.endBusy = panelEndBusy;
    bindRunWork(b);
    bindRunStopFlag(&STOPRUN);
    return true;
}();

}  // namespace

RunProgressHooks mainPanelProgressHooks() {
    RunProgressHooks h;
    h.showProgress = panelShowProgress;
    h.processEvents = panelProcessEvents;
    h.readStopToggle = panelReadStopToggle;
    h.setStopToggle = panelSetStopToggle;
    h.showInterrupted = panelShowInterrupted;
    return h;
}

}  // namespace ivale
