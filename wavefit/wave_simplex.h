// The restartable downhill simplex of the waveform fit, shared by the rate
// fit and the stimulus-profile fit (WaveFit::profile chooses the objective):
// one fit on a value of its own (WaveFit), its start simplex, its runs of
// the engine's search (engine/simplex_search.h) and the closing of each run.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/simplex_search.h"
#include "wavefit/rate_objective.h"

namespace ivale {

struct FitDoubts;

// One waveform fit, of the rates or of the stimulus profile (which its
// start sets): its free rates (the rate fit), the local-search steps (index 0
// always 0.0, then one per parameter), the start simplex of its run, the
// run's result, and the vertex its progress lines name best.
struct WaveFit {
    bool profile = false;
    FreeRates free;
    std::vector<double> steps;
    SimplexStart start;
    SimplexResult result;
    int low = 0;
    // The rates the fit started from (its first run's, before the limits
    // moved them): an end on a limit goes on from them pulled inside.
    std::vector<double> seeds;
    // A run of this fit has gone on from the other starts of an end on a
    // limit: the later runs, from the point it reached, do not try them
    // again.
    bool othersTried = false;
    int nvar() const { return start.points.empty() ? 0 : static_cast<int>(start.points[0].size()); }
};

// The free rates of the model form fitted, in the order of the parameter
// list: their current values, their list rows and codes.
FreeRates collectFreeRates();
// Starting simplex of the rate fit around the model's current rates; R is
// the run number (2, 3, ...) or -1 to evaluate the current model once.
void wavefit_firstvertex(WaveFit& fit, int R);
// One simplex run (the program's one search, engine/simplex_search.h, with
// the objective of the fit in progress, the fit panel's progress and the
// stop toggle): 1 converged, 2 not converged (why: fit.result.end), 3
// stopped. Every point it scores lies within the limits in force. The
// evaluations count (numeval) is the run's.
int wave_simplex(WaveFit& fit);
// Evaluations of the fit in progress over its runs (numeval summed, the
// checks of claimed minima included): the fit panel's Evaluations box shows
// them, with the running run's, as the fit goes on. A fit command starts the
// count at 0.
void startWaveFitEvaluations();
int waveFitEvaluations();
// Closes a run: the report lines of its best point.
void wave_extract(WaveFit& fit, int show);
// The report of a run that ended with the best sum of squares `squares`
// (`normalised` per compared point): the log line, and the text box line
// it returns, "numevals=N in run R of M (E in the fit) resids=...
// normresids=...", N the run's evaluations, E those of the fit's runs so
// far (what the Evaluations box shows).
std::string reportRunEnd(double squares, double normalised);
// The best point of the fit's last run, the vertex the text box names best
// (bestvertex) taken from it.
std::vector<double> closeRun(const WaveFit& fit);
// The verdict on the fit whose last run ended as `fit` holds it, reporting
// `result` (analysis/fit_doubts.h).
FitDoubts waveFitVerdict(const WaveFit& fit, int result);

// Scores x with the objective of the fit in progress (a trial, the model
// left as it is) / puts x into the model and evaluates it without scoring
// it (the end of a run).
double waveEvaluate(const WaveFit& fit, std::span<const double> x);
bool waveClosingEvaluation(const WaveFit& fit, std::span<const double> x);
// Inserts a line at the top of the text box and keeps it as the last line
// composed (textboxstring).
void waveComposeLine(const char* line);
// Writes to the fitting log while one is open and PRINTLOG is set.
void waveLog(const char* format, ...);
// The progress line of an evaluation of column `column` of a start simplex
// whose vertices score `objectives` (0: not evaluated yet), the vertex the
// lines name best moved as every evaluation moves it.
void startProgress(WaveFit& fit, const std::vector<double>& objectives, int column);

// Called each time the simplex has let the run time process its events,
// before it reads the stop toggle (tests use it to press the toggle); null:
// nothing is called.
void setWaveFitEventHook(void (*hook)());

}  // namespace ivale
