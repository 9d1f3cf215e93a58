#include "engine/run_progress.h"

#include <chrono>

#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

using Clock = std::chrono::steady_clock;

// The stop toggle of each kind of work: its panel handle and control.
struct ToggleEntry {
    StopToggle toggle;
    const int* panel;
    int ctrl;
};
const ToggleEntry kToggles[] = {
    {StopToggle::Main, &panelHandle, MAIN_STOP},
    {StopToggle::Analysis, &panelHandleAn, ANALYSIS_STOPAN},
    {StopToggle::SingleChannel, &panelHandleSC, SC_STOP},
    {StopToggle::WaveFit, &panelHandleFitData, FITDATA_STOP},
};

struct WorkState {
    int depth = 0;                          // nested RunWork scopes
    StopToggle toggle = StopToggle::Main;   // of the outermost scope
    const char* interrupted = nullptr;      // popup text of the outermost scope that has one
    void (*display)(double) = nullptr;
    bool stopped = false;                   // a stop was seen in the running work
    int holds = 0;                          // RunStopHold scopes
    Clock::time_point lastPoint{};
};

WorkState& work() {
    static WorkState state;
    return state;
}

const ToggleEntry& currentToggle() {
    for (const ToggleEntry& e : kToggles)
        if (e.toggle == work().toggle) return e;
    return kToggles[0];
}

void panelShowProgress(double fraction) {
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_PROGRESS, fraction);
}
void panelProcessEvents() { ui::processSystemEvents(); }
int panelReadStopToggle() {
    const ToggleEntry& t = currentToggle();
    int value = 0;
    if (*t.panel > 0) ui::getCtrlVal(*t.panel, t.ctrl, value);
    return value;
}
void panelSetStopToggle(int value) {
    const ToggleEntry& t = currentToggle();
    if (*t.panel > 0) ui::setCtrlVal(*t.panel, t.ctrl, value);
}
void panelShowInterrupted(const char* text) { ui::messagePopup("!", text); }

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
    const RunProgressHooks old = hooks();
    hooks() = newHooks;
    return old;
}

RunWork::RunWork(StopToggle toggle, const char* interrupted, void (*display)(double))
    : keptInterrupted_(work().interrupted), keptDisplay_(work().display) {
    WorkState& w = work();
    if (w.depth++ == 0) {
        w.toggle = toggle;
        w.stopped = false;
        w.lastPoint = Clock::now();
        runStopToggleSet(0);
        const ToggleEntry& t = currentToggle();
        ui::beginBusy(*t.panel, t.ctrl);
    }
    // The outermost work that names them keeps its popup and display: a fit
    // inside a simulation run is stopped as the run.
    if (interrupted && !w.interrupted) w.interrupted = interrupted;
    if (display && !w.display) w.display = display;
}

RunWork::~RunWork() {
    WorkState& w = work();
    w.interrupted = keptInterrupted_;
    w.display = keptDisplay_;
    if (--w.depth == 0) {
        runStopToggleSet(1);
        ui::endBusy();
        w.toggle = StopToggle::Main;
        w.stopped = false;
    }
}

RunStopHold::RunStopHold() { ++work().holds; }
RunStopHold::~RunStopHold() { --work().holds; }

void runProgressShow(double fraction) {
    if (hooks().showProgress) hooks().showProgress(fraction);
    if (work().display) work().display(fraction);
}

void runStopToggleSet(int value) {
    if (hooks().setStopToggle) hooks().setStopToggle(value);
}

bool runStopped() {
    if (!work().stopped || work().holds > 0) return false;
    STOPRUN = 1;
    return true;
}

bool runProgressPoint(double fraction) {
    WorkState& w = work();
    // Outside long work nothing is busy: processing events here would let
    // any command run nested inside the caller.
    if (w.depth == 0) return false;
    if (runStopped()) return true;
    w.lastPoint = Clock::now();
    if (fraction >= 0.0) runProgressShow(fraction);
    if (hooks().processEvents) hooks().processEvents();
    if (w.holds > 0 || w.stopped) return false;
    STOPRUN = hooks().readStopToggle ? hooks().readStopToggle() : 0;
    if (STOPRUN == 0) return false;
    // Seen once per piece of work: inner loops of the same work unwind
    // through their next tick without asking again.
    w.stopped = true;
    runStopToggleSet(1);
    if (w.interrupted && *w.interrupted && hooks().showInterrupted) hooks().showInterrupted(w.interrupted);
    return true;
}

bool runProgressTick(double fraction) {
    if (work().depth == 0) return false;
    if (runStopped()) return true;
    if (Clock::now() - work().lastPoint < std::chrono::duration<double>(hooks().pointInterval)) return false;
    return runProgressPoint(fraction);
}

}  // namespace ivale
