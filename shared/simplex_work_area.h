// The simplex engine's shared work area: vertices, the fitted points, the
// working limit table and the parameters of the fit contexts, which the fit
// limits, the analysis fits, the single-channel fits and the waveform fit all
// read and write. The engine itself is in analysis/simplex.h.
#pragma once

#include "engine/simplex_search.h"

namespace ivale {

constexpr int MAXFITPTS = 17000;    // capacity of each row of fitarray
constexpr int MAXVERTEX = 100;      // rows and columns of vertex

// ---------------------------------------------------------------- work area
// vertex[p][v]: row 0 the objective of column v, rows 1..nvar its parameters;
// columns 0..ndim-1 the vertices, column ndim the column sums, ndim+1 the trial.
extern double vertex[MAXVERTEX][MAXVERTEX];
extern int nvar;                 // fitted parameters (3)
extern int ndim;                 // vertices, nvar + 1 (4)
extern float step[MAXVERTEX];    // local-search step per parameter, 1..nvar
extern int numeval;              // accepted trial points of the current run
extern int bestvertex;           // column with the lowest objective
extern char CONVERGE;            // the last run converged
extern double fracresidual;      // spread of the objective over the simplex
extern double fractolerance;     // convergence tolerance (1e-5)
extern int numiterations;        // limit of numeval for one run (300)
extern int numrestarts;          // extra runs of the response and variance fits (2)
extern int expmodel;             // fit-context code (1)

// fitarray[0] x, [1] data, [2] model of the column evaluated last, [3] its
// squared residuals, [4] unused by the engine.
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
