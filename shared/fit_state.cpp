/*
 * Storage and start-up values for the fit settings, fitted points, limit table and fit results,
 * which the fits and panels read and write directly.
 */
#include "shared/fit_state.h"

namespace ivale {

// ---------------------------------------------------------------- settings and shown counts
int numeval = 0;
int bestvertex = 0;
double fractolerance = 1e-5;
int numiterations = 300;
int numrestarts = 2;
int expmodel = 1;

// Five rows of MAXFITPTS floats each, while numfitpts starts at 210 of them; fitPointsInUse clamps
// the count before any row is touched.
float fitarray[5][MAXFITPTS];
int numfitpts = 210;
float sumsquarestot = 0.0f;
float goodnessoffit = 0.0f;
double fitsumofsquares = 0.0;

// Rows are indexed from 1, so row 0 holds no parameter's limits.
double hiloparameter[100][2];

char EXTRAPOLATE = 0;
double extrapamp1 = 0.0, extrapamp2 = 0.0;

double amplitude1 = -50.0, tau1 = 1.0, amplitude2 = -10.0, tau2 = 10.0, offset = 0.0;
double var_popen1 = 0.333, var_popen2 = 0.333, var_popen3 = 0.333, var_popen_tot = 1.0;
double var_conductance1 = 10.0, var_conductance2 = 20.0, var_conductance3 = 30.0;
double var_numchannels = 100.0;
float var_current = 1.0f, var_number = 100.0f, var_baseline = 0.0f;
float f_cutoff1 = 1.0f, f_gzero1 = 0.1f, f_cutoff2 = 1.0f, f_gzero2 = 0.1f;

}  // namespace ivale
