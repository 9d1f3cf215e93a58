// Progress and stop of long computations (simulation runs, scripts, fits,
// spectra, long reads): the one interface through which long work talks to
// the panels while it works.
//
// A piece of long work lives in a RunWork scope: the user interface is busy
// for its length (only the work's stop toggle, popups the work opens, scroll
// bars and repaints take input; other commands are refused, never replayed),
// the stop toggle reads 0 while it runs and 1 after it. Inside, the work calls
// runProgressTick often (every channel, step block, evaluation, segment);
// about every 50 ms the tick becomes a progress point: it shows the fraction
// done, lets the user interface process pending events and reads the stop
// toggle into the stop flag. Once a stop was seen, every later tick and point of the
// same work answers true at once, so nested loops unwind quickly; a
// RunStopHold lets a piece that must finish (the closing evaluation of a fit)
// run to its end. Tests and benchmarks install their own hooks.
//
// This is the interface only: the program binds it to its panels (progress
// indicator, stop toggles, busy state, the stop flag it names) at start-up,
// in core/run_progress_panel.cpp. Unbound, progress shows nothing and nothing
// asks to stop.
#pragma once

namespace ivale {

struct RunProgressHooks {
    void (*showProgress)(double fraction) = nullptr;        // progress indicator, 0..1
    void (*processEvents)() = nullptr;                      // pending user-interface events
    int (*readStopToggle)() = nullptr;                      // 1 when the user asks to stop
    void (*setStopToggle)(int value) = nullptr;             // 0 while running, 1 at rest
    void (*showInterrupted)(const char* text) = nullptr;    // "Simulation Interrupted by User"
    // A tick becomes a progress point when the last point is this old (s):
    // often enough that repaints and the progress display move several
    // times in a quarter of a second and a stop is seen well within it.
    double pointInterval = 0.05;
};

// Replaces the hooks; returns the previous ones.
RunProgressHooks setRunProgressHooks(const RunProgressHooks& hooks);

// The stop toggle a piece of work answers to: the one on the panel it was
// started from, the main panel's where that panel has none.
enum class StopToggle { Main, Analysis, SingleChannel, WaveFit };

// What the outermost piece of work does to the user interface at its start
// and end (busy state with only its stop toggle taking input), whatever the
// hooks: bound once by the program.
struct RunWorkBinding {
    void (*beginBusy)(StopToggle toggle) = nullptr;
    void (*endBusy)() = nullptr;
};
void bindRunWork(const RunWorkBinding& binding);
// The flag the stop toggle's value is read into (1 once a stop was seen);
// an internal one until the program names its own.
void bindRunStopFlag(int* flag);
// The stop toggle of the running work (Main outside work).
StopToggle runWorkToggle();

// Texts of the popup shown when work is stopped.
inline constexpr const char* kSimulationInterrupted = "Simulation Interrupted by User";
inline constexpr const char* kFittingInterrupted = "Fitting Interrupted by User";

// Scope of one piece of long work. Scopes nest (a script runs simulations,
// a fit runs simulations): the outermost one owns the stop toggle, the busy
// state and the stop; an inner one adds its popup text and display only
// where no outer one has them. When the outermost one ends, the progress
// display (and the work's own) shows 0 again, its rest value.
class RunWork {
public:
    // `interrupted`: the popup text when the work is stopped (null: none of
    // its own; "": none at all, also not the text of inner work).
    // `display`: shows the fraction on the work's own panel as well (null:
    // the main panel's progress indicator only).
    explicit RunWork(StopToggle toggle = StopToggle::Main, const char* interrupted = nullptr,
                     void (*display)(double fraction) = nullptr);
    ~RunWork();
    RunWork(const RunWork&) = delete;
    RunWork& operator=(const RunWork&) = delete;

private:
    const char* keptInterrupted_;
    void (*keptDisplay_)(double);
};

// While one lives, ticks and points still serve the user interface but stop
// nothing; a stop seen before stays seen.
class RunStopHold {
public:
    RunStopHold();
    ~RunStopHold();
    RunStopHold(const RunStopHold&) = delete;
    RunStopHold& operator=(const RunStopHold&) = delete;
};

void runProgressShow(double fraction);
void runStopToggleSet(int value);

// A progress point: show the fraction (a negative one shows nothing), process
// events, read the stop toggle into the stop flag. When a stop was asked: stop
// toggle back to 1, the work's popup, and true is returned (also at every
// later point of the same work). Outside a RunWork it does nothing.
bool runProgressPoint(double fraction);
// Cheap enough for every pass of a loop: a progress point when the last one
// is pointInterval old (50 ms), otherwise only whether the work was stopped.
bool runProgressTick(double fraction);
// Whether the running work was stopped (and no hold is in force).
bool runStopped();
// Sets the stop flag to 0 (a computation starting inside the work).
void runStopFlagClear();

}  // namespace ivale
