// Simplex fitting engine: the fit-context table and the downhill-simplex
// search with local search, limits and fixed parameters, over the shared work area.
//
// Every curve fit of the program (response exponentials, Hill dose-response,
// variance and spectrum models, dwell-time likelihood, waveform trials) runs
// through this one work area; only one fit is in progress at a time.
//
// Calling protocol: set `expmodel`, fill `hiloparameter`, `fixedvar`,
// `fvparameters` and the switches, load `fitarray` and the seed globals
// (a loader ends with firstvertex(1)), then per run:
//     firstvertex(run); r = simplex(); extract(1);
#pragma once

#include <string>

#include "analysis/fit_problem.h"
#include "analysis/undetermined_parameters.h"
#include "shared/simplex_work_area.h"

namespace ivale {

// The work area (vertex, fitarray, hiloparameter, the fit-context parameters)
// is in shared/simplex_work_area.h.

// ---------------------------------------------------------------- routines
void firstvertex(int run);
// 1 converged (a minimum that the independent check of the context
// confirmed, analysis/simplex_search.h), 2 not converged (the evaluation
// limit reached, or another end: lastFitProblem().outcome.end,
// analysis/search_end.h), 3 stopped by the user (long work,
// core/run_progress.h); the best point is evaluated last in every case.
int simplex();
// The same for a fit whose objective is its own (the dwell-time fit): its
// problem, built on engineFitProblem() with its check, limits and measures,
// is run as the engine runs its own.
int simplex(FitProblem problem);
// Runs `first` to `last`: firstvertex(run), simplex(), extract(1) each, as
// long work with a stop ending the series; returns the last result (in a
// context without a check, a run before the last leaves the confirmation of
// a minimum it claims to the next run, which starts from it). Work already
// running (a simulation's automatic analysis, a fit started on a panel with
// its own stop toggle) keeps its stop toggle. `evaluations`, when given, gets
// numeval of every run added (the check's evaluations included).
int simplexRuns(int first, int last, int* evaluations = nullptr);
void extract(int mode);
void sumofsquares(int column);
void refcon(int column, float coefficient);
void localsearch(int column, int p, float factor);
void report();

// Convergence test of the search (analysis/simplex_search.h): the spread 2 |fw - fb| / (|fw| + |fb| + floor) of the objective
// between the worst and the best vertex, relative so that it means the same
// whatever the scale of the objective (a spectrum in pA2/Hz, a likelihood, a
// response in pA). `floor` is the objective's own zero: differences of
// objectives below it are rounding, not progress.
double simplexSpread(double fw, double fb, double floor);
// Floor of a least-squares objective on `n` data values: the sum of squares
// of their own rounding, (FLT_EPSILON y)^2 summed, below which single
// precision data tell no fit from another. It scales with the data, and an
// offset raises it only as far as it coarsens the data themselves (at 1e7
// times the noise to about the noise's own sum of squares).
double dataSumOfSquaresFloor(const float* data, int n);
// Sum of squares of `n` data values about their own mean (in double).
double dataSumOfSquaresAboutMean(const float* data, int n);
// Goodness of fit 1 - fitSquares / total of a fit whose points have the sum
// of squares `total` about their mean. Flat points (total 0) leave it
// undefined: it is then 0, as it is for an undefined sum of squares; a fit
// far worse than the mean gets the lowest float, never -inf.
float goodnessOfFit(double fitSquares, double total);

// Fit-context table: one entry per code of `expmodel`.
struct ExpModelEntry {
    int code;
    const char* name;
    void (*seed)();                 // seeds the globals and fills vertex 0 and nvar
    int numsteps;
    float steps[8];                 // local-search steps 1..numsteps
    void (*model)(int column);      // writes fitarray row 2; null: no model function
    void (*objective)(int column);  // replaces the whole least-squares objective
    void (*readout)();              // mode-1 read-out into the globals
    unsigned timeConstantRows = 0;  // bit p: row p is a time constant (ms)
    // bit p: row p is a scale (a time constant, a concentration, a corner
    // frequency: positive, determined relative to its size), named by the
    // check of a claimed minimum when the fitted points do not determine it.
    unsigned scaleRows = 0;
    // A parameter of a column the points cannot determine, by the model's
    // own measure (in place of the time-constant rows' span test), and the
    // reason in words; null: none of its own.
    UndeterminedParameter (*undetermined)(int column) = nullptr;
    std::string (*undeterminedText)(int column) = nullptr;
    // A start that leaves a point of the column where the fit looks
    // degenerate (FitProblem::leave); null: none.
    bool (*leave)(int column, double* start) = nullptr;
    // The units of the odd and of the even rows' values in its messages, and
    // what the fit is fitted to.
    const char* units[2] = {"", ""};
    const char* fitted = "the fitted points";
    // Shows the read-out on the context's panel at every extract (null:
    // nothing shown); takes the fixed parameters' values into the read-out
    // globals after a read-out with FIXED on (null: none to take).
    void (*show)() = nullptr;
    void (*takeFixed)() = nullptr;
    // The point in the other order of two components (FitProblem::
    // otherOrder); null: none.
    bool (*otherOrder)(int column, double* start) = nullptr;
};
// The objective of the dwell-time (8) or waveform (10) context: each of
// those fits registers its own at start-up (the engine knows them only as
// registered), and the engine calls it for that context; any other code is
// ignored.
void registerObjective(int code, void (*objective)(int));
// Plugs another objective into the dwell-time (8) or waveform (10) context;
// null restores the registered one. Returns the objective it replaced (null
// for any other code).
void (*plugObjective(int code, void (*objective)(int)))(int);

// A time constant this many times the span of the fitted points is beyond
// what the points can determine: over the span the exponential falls by a
// hundredth of its amplitude and bends from a straight line by half a
// hundredth of that fall, which an amplitude and offset running off together
// take up.
constexpr double UNDETERMINED_SPAN_RATIO = 100.0;
// First parameter row of column `column` that has run beyond any value the
// loaded points can determine (a time constant more than
// UNDETERMINED_SPAN_RATIO times their span, or what the context's own
// measure finds), or 0.
int undeterminedRow(int column);
// The context's own words for it, empty where it has none.
std::string undeterminedRowText(int column);
// Span of the loaded fit points' x (first to last).
double fitSpan();

// Entry for a code, or null for a code the table does not hold (no fit).
const ExpModelEntry* findExpModel(int code);

// The fit problem of the engine's context in force (expmodel): the search's
// (simplex) and what the verdict reads of it (analysis/fit_doubts.h), with
// the outcome of the engine's last search.
FitProblem engineFitProblem();

}  // namespace ivale
