// The restartable downhill simplex of the waveform fit, shared by the rate
// fit and the stimulus-profile fit (FITRATE / FITSTIM choose the objective).
#pragma once

namespace ivale {

struct FitDoubts;

// The free rates of the model form fitted, in the order of the parameter
// list: their current values in column 0 of vertex, their list rows
// (freevertices) and codes (packvertices); nvar and ndim.
void collectFreeRates();
// Starting simplex of the rate fit around the model's current rates; R is
// the run number (2, 3, ...) or -1 to evaluate the current model once.
void wavefit_firstvertex(int R);
// One simplex run (the program's one search, analysis/simplex_search.h,
// with the objective of the fit in progress, the fit panel's progress and
// the stop toggle): 1 converged, 2 not converged (why:
// lastFitProblem().outcome.end), 3 stopped. Every point it scores lies within
// the limits in force.
int wave_simplex();
// Evaluations of the fit in progress over its runs (numeval summed, the
// checks of claimed minima included): the fit panel's Evaluations box shows
// them, with the running run's, as the fit goes on. A fit command starts the
// count at 0.
void startWaveFitEvaluations();
int waveFitEvaluations();
// Closes a run: the best point into column 0 and the report lines.
void wave_extract(int show);
// The verdict on the fit whose last run ended as the work area holds it,
// reporting `result` (analysis/fit_doubts.h).
FitDoubts waveFitVerdict(int result);

// Scores column c with the objective of the fit in progress / puts column c
// into the model without scoring it.
void waveEvaluate(int c);
void waveClosingEvaluation(int c);
// Inserts a line at the top of the text box and keeps it as the last line
// composed (textboxstring).
void waveComposeLine(const char* line);
// Writes to the fitting log while one is open and PRINTLOG is set.
void waveLog(const char* format, ...);

// Called each time the simplex has let the run time process its events,
// before it reads the stop toggle (tests use it to press the toggle); null:
// nothing is called.
void setWaveFitEventHook(void (*hook)());

}  // namespace ivale
