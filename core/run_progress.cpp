/*
 * Routes a run's progress and stop requests through one replaceable set of function pointers,
 * bound by default to the main panel's progress indicator, event loop, stop toggle and
 * interruption popup. Each call checks its pointer, so any hook left null is skipped.
 */
#include "core/run_progress.h"

#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

void panelShowProgress(double fraction) { ui::setCtrlVal(panelHandle, MAIN_PROGRESS, fraction); }
void panelProcessEvents() { ui::processSystemEvents(); }
int panelReadStopToggle() {
    int value = 0;
    ui::getCtrlVal(panelHandle, MAIN_STOP, value);
    return value;
}
void panelSetStopToggle(int value) { ui::setCtrlVal(panelHandle, MAIN_STOP, value); }
void panelShowInterrupted() { ui::messagePopup("!", "Simulation Interrupted by User"); }

// Set to the main panel's hooks on first use and kept for the program's life; setRunProgressHooks
// overwrites this one copy.
RunProgressHooks& hooks() {
    static RunProgressHooks current = mainPanelProgressHooks();
    return current;
}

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

RunProgressHooks setRunProgressHooks(const RunProgressHooks& newHooks) {
    // The current hooks are copied before the assignment so the caller can put them back later.
    const RunProgressHooks old = hooks();
    hooks() = newHooks;
    return old;
}

void runProgressShow(double fraction) {
    if (hooks().showProgress) hooks().showProgress(fraction);
}

void runStopToggleSet(int value) {
    if (hooks().setStopToggle) hooks().setStopToggle(value);
}

bool runProgressPoint(double fraction) {
    runProgressShow(fraction);
    if (hooks().processEvents) hooks().processEvents();
    // With no reader installed STOPRUN becomes 0, so the run never stops at a progress point.
    STOPRUN = hooks().readStopToggle ? hooks().readStopToggle() : 0;
    if (STOPRUN == 0) return false;
    // The toggle is reset to 1 before the popup, and true tells the caller to stop.
    runStopToggleSet(1);
    if (hooks().showInterrupted) hooks().showInterrupted();
    return true;
}

}  // namespace ivale
