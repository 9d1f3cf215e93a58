// What the fits share and the panels show: the fit settings (tolerance,
// evaluation limit, restarts, the fit model chosen on the analysis panel),
// the fitted points and their curve, the working limit table, the read-out
// of the last fit of each context and its evaluations count. Each fit holds
// its search's work in values of its own (engine/simplex_search.h) and
// writes these from its result.
#pragma once

namespace ivale {

constexpr int MAXFITPTS = 17000;    // capacity of each row of fitarray

// ---------------------------------------------------------------- settings and shown counts
// Evaluations of the last run of a fit (its search's count, the check's
// evaluations included), as the fit's panel shows it.
extern int numeval;
// The vertex the last waveform-fit run ended best at, as its text box names it.
extern int bestvertex;
extern double fractolerance;     // convergence tolerance (1e-5)
extern int numiterations;        // limit of numeval for one run (300)
extern int numrestarts;          // extra runs of the response and variance fits (2)
extern int expmodel;             // fit model of the analysis panel, the fit-limits panel's context (1)

// fitarray[0] x, [1] data of the points a curve fit loaded, [2] the fitted
// curve of its read-out, [3] its squared residuals, [4] unused by the fits.
extern float fitarray[5][MAXFITPTS];
extern int numfitpts;            // points in use (210), at most MAXFITPTS
// numfitpts held to 0 .. MAXFITPTS: the points a model, objective or
// read-out may touch.
inline int fitPointsInUse() { return numfitpts < 0 ? 0 : (numfitpts > MAXFITPTS ? MAXFITPTS : numfitpts); }
extern float sumsquarestot;      // sum of squares about their mean of the points read out last
extern float goodnessoffit;      // 1 - SS / sumsquarestot of the last read-out
// Sum of squares of the last read-out without limit and fixed penalties.
extern double fitsumofsquares;

// Working limit table: hiloparameter[p][0] minimum, [p][1] maximum, p from 1.
extern double hiloparameter[100][2];

// Extrapolation of the fitted exponential amplitudes to `analysispos`.
extern char EXTRAPOLATE;
extern double extrapamp1, extrapamp2;

// ---------------------------------------------------------------- fit results
// Parameters of the fit contexts: they seed vertex 0 and receive the result.
extern double amplitude1, tau1, amplitude2, tau2, offset;
// (DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum: analysis/analysis_state.h)
extern double var_popen1, var_popen2, var_popen3, var_popen_tot;
extern double var_conductance1, var_conductance2, var_conductance3, var_numchannels;
extern float var_current, var_number, var_baseline;
extern float f_cutoff1, f_gzero1, f_cutoff2, f_gzero2;

}  // namespace ivale
