// The curve fits of the engine's fit contexts (response exponentials, Hill
// dose-response, variance and spectrum models): the fit-context table, and
// the runs of one fit on a value of its own (CurveFit): the start simplex
// (firstvertex), the search (simplex, the engine's one simplex search on the
// fit's problem, engine/simplex_search.h) and the read-out (extract).
//
// Calling protocol: set the limits and fixed parameters (hiloparameter,
// fixedvar, fvparameters and the switches); a loader fills fitarray and the
// fit's own copy of its points, seeds the globals of its context and ends
// with firstvertex(fit, 1); then per run:
//     firstvertex(fit, run); r = simplex(fit); extract(fit, 1);
// Each run starts from the read-out of the one before.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/fit_problem.h"
#include "analysis/sums_of_squares.h"
#include "analysis/undetermined_parameters.h"
#include "shared/fit_state.h"

namespace ivale {

struct FitDoubts;
struct FitSettings;

// One curve fit: its context, its points and the simplex of its runs.
struct CurveFit {
    int code = 0;   // the fit context (1 to 7, -7, -8)
    int nvar = 0;
    // The fitted points as the loader took them, and, for a context without
    // a model function, the model values they are compared with (what
    // fitarray row 2 held).
    std::shared_ptr<FitPoints> points = std::make_shared<FitPoints>();
    std::vector<float> heldModel;
    // The exponentials' carried sums over the points, worked out once.
    std::shared_ptr<DecayGrid> decay;
    // Local-search steps of the context.
    std::vector<double> steps;
    // The start simplex of the run, and the fit's own start: the seeds of
    // its first run as its context gave them, before the limits moved them.
    SimplexStart start;
    std::vector<double> seeds;
    // A run of the fit went on from the other starts of an end on a limit:
    // its later runs, each from the last one's end, do not again.
    bool othersTried = false;
    // The simplex as it stands: the start simplex until the run's search
    // ends, then the search's result. Vertex 0 takes the read-out, and
    // `best` is the best vertex as the read-out last named it.
    SimplexResult result;
    // The read-out's sum of squares without penalties.
    double sumOfSquares = 0.0;

    const std::vector<double>& readOut() const { return result.vertices.at(0); }
};

// ---------------------------------------------------------------- routines
// A fresh fit of context `code` on the points loaded in fitarray (rows 0
// and 1, numfitpts of them; row 2 the model values of a context without a
// model function).
void takeFitPoints(CurveFit& fit, int code);
void firstvertex(CurveFit& fit, int run);
// 1 converged (a minimum that the check of the context confirmed,
// engine/simplex_search.h), 2 not converged (fit.result.end says why), 3
// stopped by the user (long work, engine/run_progress.h); the best vertex
// is evaluated last in every case, and the evaluations count (numeval) is
// the run's.
int simplex(CurveFit& fit);
// Runs `first` to `last`: firstvertex(run), simplex(), extract(1) each, as
// long work with a stop ending the series; returns the last result (in a
// context without a check, a run before the last leaves the confirmation of
// a minimum it claims to the next run, which starts from it). Work already
// running (a simulation's automatic analysis, a fit started on a panel with
// its own stop toggle) keeps its stop toggle. `evaluations`, when given, gets
// numeval of every run added (the check's evaluations included).
int simplexRuns(CurveFit& fit, int first, int last, int* evaluations = nullptr);
void extract(CurveFit& fit, int mode);
// fitarray row 2: the model of context `code` at the loaded points (fitarray
// row 0, numfitpts of them) for `parameters`, with the model switches in
// force.
void showModel(int code, std::vector<double> parameters);
// The objective of the fit with the limits and fixed parameters in force,
// holding a model of its own: what the search evaluates.
std::function<double(std::span<double> x)> curveObjective(const CurveFit& fit);
// The objective of the fit at x with the limits and fixed parameters in
// force: its sum of squares with the penalties of limits and fixed
// parameters, the point moved into its ranges first.
double sumofsquares(const CurveFit& fit, std::span<double> x);

// The verdict on the fit as it ended with `result`: `limits` the limit
// table of its context, in force while FITLIMITS is on (null: none);
// `judge` the fit's own judgement of it (FitProblem::judge).
FitDoubts curveFitDoubts(const CurveFit& fit, int result, const double limits[][2],
                         std::function<void(FitDoubts&)> judge = nullptr);

// Fit-context table: one entry per code of the curve fits.
struct ExpModelEntry {
    int code;
    const char* name;
    // Seeds the context's globals and fills vertex 0 (its size the number
    // of parameters).
    void (*seed)(std::vector<double>& x0);
    int numsteps;
    float steps[8];  // local-search steps 1..numsteps
    // The model at the fit's points; null: the model values as loaded.
    void (*model)(std::span<double> p, CurveModel& m);
    // Mode-1 read-out of the fit into the globals and vertex 0.
    void (*readout)(CurveFit& fit);
    unsigned timeConstantRows = 0;  // bit p: row p is a time constant (ms)
    // bit p: row p is a scale (a time constant, a concentration, a corner
    // frequency: positive, determined relative to its size), named by the
    // check of a claimed minimum when the fitted points do not determine it.
    unsigned scaleRows = 0;
    // A parameter of a point the fitted points cannot determine, by the
    // model's own measure (in place of the time-constant rows' span test),
    // and the reason in words; null: none of its own.
    UndeterminedParameter (*undetermined)(const FitPoints& points, const ModelSwitches& s,
                                          std::span<const double> x) = nullptr;
    std::string (*undeterminedText)(const FitPoints& points, const ModelSwitches& s,
                                    std::span<const double> x) = nullptr;
    // A start from the fitted points themselves: where the fit looks
    // degenerate, the start that leaves that point (SimplexProblem::leave),
    // and one of the other starts of an end on a limit
    // (SimplexProblem::otherStarts); null: none.
    bool (*leave)(int code, const FitPoints& points, const FitSettings& settings, std::span<double> start) = nullptr;
    // The units of the odd and of the even rows' values in its messages.
    const char* units[2] = {"", ""};
    // Shows the read-out on the context's panel at every extract (null:
    // nothing shown); takes the fixed parameters' values into the read-out
    // globals after a read-out with FIXED on (null: none to take).
    void (*show)() = nullptr;
    void (*takeFixed)() = nullptr;
    // The point in the other order of its two components: another of the
    // other starts of an end on a limit; null: none.
    bool (*otherOrder)(const FitSettings& settings, std::span<const double> x, std::span<double> start) = nullptr;
};

// Entry for a code, or null for a code the table does not hold (no fit).
const ExpModelEntry* findExpModel(int code);

}  // namespace ivale
