// The one downhill-simplex search of the program, on the shared work area
// (analysis/simplex.h): reflection, expansion, contraction and shrink with a
// one-parameter local search near convergence, and fresh restarts: one of the
// full starting size at every claimed minimum, which stands only when that
// simplex cannot improve on it by more than the tolerance, and others where
// a claimed minimum cannot be trusted at all. The engine's `simplex` and the
// waveform fit's `wave_simplex` run it, each with its own objective, limits
// of effort, progress display and stop.
#pragma once

namespace ivale {

struct SimplexSearch {
    // Objective of a column into vertex[0][column].
    void (*evaluate)(int column) = nullptr;
    // The objective's own zero for the spread test (simplexSpread).
    double floor = 0.0;
    // Limit of numeval for one run.
    int iterations = 0;
    // A minimum claimed below the start point's objective by more than the
    // tolerance is checked with a fresh simplex of the full starting size;
    // false: the caller's next run, a fresh simplex at this run's result,
    // checks it, and the claim stands for this run.
    bool checkClaims = true;
    // Each local search adds 1 to numeval (the waveform fit counts them).
    bool localSearchCounts = false;
    // First parameter row of a column that has run beyond any value the data
    // can determine (0: none); null: every value is determined. A minimum
    // claimed at such a point is first tried again from the best point seen
    // whose parameters are all determined.
    int (*undetermined)(int column) = nullptr;
    // Polled before every pass; true ends the run with result 3.
    bool (*stop)() = nullptr;
    // Polled also after the reflection and after a contraction; null: not.
    bool (*stopAfterStep)() = nullptr;
    // Called before every pass (after the stop poll) and after it: progress.
    void (*pass)() = nullptr;
    void (*passDone)() = nullptr;
    // The run's end: `best` the column with the lowest objective, to be
    // evaluated once more so that the fit holds it; `stopped` when a stop
    // ended it.
    void (*finish)(int best, bool stopped) = nullptr;
};

// Runs the search on the work area (nvar parameters, ndim vertices already
// evaluated): 1 converged (a minimum that a fresh simplex could not improve
// on), 2 evaluation limit reached (or no minimum confirmed, or no trustworthy
// point), 3 stopped.
int simplexSearch(const SimplexSearch& search);

// The engine's evaluation of a column (sumofsquares); while the engine's
// own search runs, a stop seen before it scores the column HUGE_VAL instead.
void evaluateColumn(int column);

// First column (from 0) with the lowest objective.
int firstLowestColumn();

}  // namespace ivale
