// Progress and stop of long computations (simulation runs, fits): the one
// interface through which the engine talks to the main panel while it works.
// A progress point shows the fraction done on the progress indicator, lets the
// user interface process pending events (callbacks may run inside) and reads
// the stop toggle into STOPRUN. Tests and benchmarks install their own hooks.
#pragma once

namespace ivale {

struct RunProgressHooks {
    void (*showProgress)(double fraction) = nullptr;  // progress indicator, 0..1
    void (*processEvents)() = nullptr;                // pending user-interface events
    int (*readStopToggle)() = nullptr;                // 1 when the user asks to stop
    void (*setStopToggle)(int value) = nullptr;       // 0 while running, 1 at rest
    void (*showInterrupted)() = nullptr;              // "Simulation Interrupted by User"
};

// The hooks bound to the main panel.
RunProgressHooks mainPanelProgressHooks();
// Replaces the hooks; returns the previous ones.
RunProgressHooks setRunProgressHooks(const RunProgressHooks& hooks);

void runProgressShow(double fraction);
void runStopToggleSet(int value);
// A progress point: show the fraction, process events, read the stop toggle
// into STOPRUN. When a stop was asked: stop toggle back to 1, the popup
// "Simulation Interrupted by User", and true is returned.
bool runProgressPoint(double fraction);

}  // namespace ivale
