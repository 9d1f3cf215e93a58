// The output trace: occupancies of the monitored states turned into the
// selected output unit, resampled from adaptive points when needed, with
// added noise and filter, drawn on the main and analysis graphs. Also the
// value table of adaptive points and the two unit rings.
#pragma once

#include <vector>

#include "shared/held_trace.h"

namespace ivale {

// The run whose occupancies y holds, as its trace was first built: Refresh
// builds the trace from them again on that grid, with that method and that
// voltage, whatever the settings, the method or the stimulus became since (a
// parameter file, a recording of another interval).
struct MadeRun {
    bool made = false;
    TraceGrid grid;
    int method = 0;
    int rk5Data = 0;
    std::vector<float> voltage;
};
// The run Refresh builds from, kept while this lives and put back as it was
// when it ends, on every way out: for work that runs the model for itself
// (a waveform fit's trials) and leaves the user's run as it was. Keeping it
// asks for memory; putting it back asks for none.
class MadeRunKept {
public:
    MadeRunKept();
    ~MadeRunKept();
    MadeRunKept(const MadeRunKept&) = delete;
    MadeRunKept& operator=(const MadeRunKept&) = delete;
    // The run made since is the one Refresh builds from (the work took it
    // into its result): it is kept when this ends.
    void takeNewRun() noexcept { newRunTaken_ = true; }

private:
    MadeRun run_;
    bool newRunTaken_ = false;
};
// The colour the run Refresh builds from is drawn in: that of its method
// (black before any run).
int lastRunColour();

// Factor that turns the occupancy of state s at sample t into the output
// unit i_pApS (channels, pS, pA or probability).
float outputUnitFactor(int s, int t);

// Number of adaptive points to use: only the points the last adaptive run
// stored (the integrator's kount, at most RKnumpts; points beyond them are
// left from earlier, longer runs), up to the first whose time does not
// increase.
int usableAdaptivePoints();

// Builds fp_output from the occupancies of the run just made (on the
// settings' grid, with the method and stimulus in place) and draws it;
// replace nonzero deletes the main graph's plots first. The trace is then the
// simulation's (SIMULATED).
void PlotMainPanel(int replace);
// A run starts on the settings' grid: the occupancies in y are its own from
// now on (cleared until it builds its trace; a run refused or stopped before
// then leaves them so), and Refresh builds on its grid.
void newRunOccupancies();
// Refresh: builds fp_output again from the occupancies of the last run, in
// the output unit, monitored states, noise and filter the panels give now,
// but on the run's own grid, with its method and its stimulus, whatever the
// settings say since (a parameter file, a recording of another interval);
// drawn over the traces shown. Before any run, PlotMainPanel(0).
void rebuildLastRun();
// The replace argument of PlotMainPanel for a run's trace: 0 (drawn over the
// traces shown, when of their interval and unit) while "Show all runs" is
// ticked, 1 (the graph afresh) when it is not. Multiple subunits hold the
// switch off for their passes, which are drawn together at the run's end:
// their single runs, and the runs of a waveform fit, are drawn over.
int runReplacesGraph();


int FxnUnits(int, int, int, void*, int, int);
int FxnAnalysisUnits(int, int, int, void*, int, int);
int FxnFillTable(int, int, int, void*, int, int);
int FxnCloseTable(int, int, int, void*, int, int);

}  // namespace ivale
