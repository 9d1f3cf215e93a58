#include "engine/run_progress.h"

#include <chrono>

namespace ivale {

namespace {

using Clock = std::chrono::steady_clock;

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

RunWorkBinding& binding() {
    static RunWorkBinding b;
    return b;
}

int internalStopFlag = 1;
int* stopFlag = &internalStopFlag;

RunProgressHooks& hooks() {
    static RunProgressHooks current;
    return current;
}

}  // namespace

void bindRunWork(const RunWorkBinding& b) { binding() = b; }
void bindRunStopFlag(int* flag) { stopFlag = flag ? flag : &internalStopFlag; }
StopToggle runWorkToggle() { return work().toggle; }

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
        if (binding().beginBusy) binding().beginBusy(toggle);
    }
    // The outermost work that names them keeps its popup and display: a fit
    // inside a simulation run is stopped as the run.
    if (interrupted && !w.interrupted) w.interrupted = interrupted;
    if (display && !w.display) w.display = display;
}

RunWork::~RunWork() {
    WorkState& w = work();
    // At rest the progress display reads its rest value, on the work's own
    // panel too, however far the work got.
    if (w.depth == 1) runProgressShow(0.0);
    w.interrupted = keptInterrupted_;
    w.display = keptDisplay_;
    if (--w.depth == 0) {
        runStopToggleSet(1);
        if (binding().endBusy) binding().endBusy();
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
    *stopFlag = 1;
    return true;
}

void runStopFlagClear() { *stopFlag = 0; }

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
    *stopFlag = hooks().readStopToggle ? hooks().readStopToggle() : 0;
    if (*stopFlag == 0) return false;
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
