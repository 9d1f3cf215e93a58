// Simplex fitting engine: the shared work area, the fit-context table and the
// downhill-simplex search with local search, limits and fixed parameters.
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

namespace ivale {

constexpr int MAXFITPTS = 17000;    // capacity of each row of fitarray
constexpr int MAXVERTEX = 100;      // rows and columns of vertex
constexpr int MAXFITVARS = MAXVERTEX - 3;  // vertices, column sums and trial need nvar + 3 columns
// Objectives above MAXOBJECTIVE (or undefined) are replaced by CAPPEDOBJECTIVE
// so that comparisons stay finite and ordered.
constexpr double MAXOBJECTIVE = 1e80;
constexpr double CAPPEDOBJECTIVE = 1e40;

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
// The model of the column evaluated last in double, points 0..numfitpts-1:
// the objective compares these with the data, so that data riding on a large
// offset keep their small residuals; row 2 holds the same values stored as
// float. setFitModel writes a point into both.
extern double fitmodel[MAXFITPTS];
inline void setFitModel(int i, double value) {
    fitmodel[i] = value;
    fitarray[2][i] = static_cast<float>(value);
}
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

// ---------------------------------------------------------------- routines
void firstvertex(int run);
// 1 converged, 2 evaluation limit reached, 3 stopped by the user (long work,
// core/run_progress.h); the best point is evaluated last in every case.
int simplex();
// Runs `first` to `last`: firstvertex(run), simplex(), extract(1) each, as
// long work with a stop ending the series; returns the last result. Work
// already running (a simulation's automatic analysis, a fit started on a
// panel with its own stop toggle) keeps its stop toggle.
int simplexRuns(int first, int last);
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
};
// Plugs the objective of the dwell-time (8) or waveform (10) context into
// the engine; null restores the default. Returns the objective it replaced
// (null for any other code).
void (*plugObjective(int code, void (*objective)(int)))(int);

// Entry for a code, or null for a code the table does not hold (no fit).
const ExpModelEntry* findExpModel(int code);

}  // namespace ivale
