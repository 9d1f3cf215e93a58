// Simplex fitting engine (downhill simplex with one-parameter local search,
// random start vertices, limit and fixed-parameter penalties).
#include "analysis/simplex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/fit_readouts.h"
#include "analysis/measures.h"
#include "analysis/analysis_state.h"
#include "analysis/component_order.h"
#include "analysis/exponential_starts.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_tables.h"
#include "analysis/simplex_hooks.h"
#include "analysis/simplex_search.h"

namespace ivale {

namespace {


// With limits on, a read-out never reports a value outside its range.
double withinLimits(int p, double value) {
    if (!FITLIMITS) return value;
    const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
    if (lo > hi) return value;   // an inverted range is stored as typed; leave the value
    return std::clamp(value, lo, hi);
}


// Every parameter of the column within its range (a range whose minimum
// lies above its maximum is stored as typed and moves nothing).
void keepWithinLimits(int column) {
    for (int p = 1; p <= nvar; p++) vertex[p][column] = withinLimits(p, vertex[p][column]);
}

// ------------------------------------------------------------ seeds by code
// Codes 1 to 5 share the exponential seed rules.
void seedExponentialGlobals() {
    if (amplitude1 == 0.0) amplitude1 = 1.0;
    if (amplitude2 == 0.0) amplitude2 = 0.5 * amplitude1;
    if (tau1 == 0.0) tau1 = 1.0;
    if (tau2 == 0.0) tau2 = 0.5 * tau1;
    if (amplitude1 == amplitude2) amplitude1 += 0.1;
    if (tau1 == tau2) tau2 += 0.1;
}

void seedOneExponential() {
    seedExponentialGlobals();
    nvar = 3;
    vertex[1][0] = amplitude1;
    vertex[2][0] = tau1;
    vertex[3][0] = offset;
}

void seedTwoExponentials() {
    seedExponentialGlobals();
    nvar = 5;
    vertex[1][0] = amplitude1;
    vertex[2][0] = tau1;
    vertex[3][0] = amplitude2;
    vertex[4][0] = tau2;
    vertex[5][0] = offset;
}

void seedRisingExponential() {
    seedExponentialGlobals();
    nvar = 3;
    vertex[1][0] = amplitude1;
    vertex[2][0] = risetime;
    vertex[3][0] = offset;
}

// Code 4: filled like code 2, with eight parameters (rows 6 to 8 keep what
// an earlier fit left there).
void seedCode4() {
    seedTwoExponentials();
    nvar = 8;
}

// Code 5: filled like code 1, with 1.0 as the first parameter.
void seedCode5() {
    seedOneExponential();
    vertex[1][0] = 1.0;
}

void seedHill() {
    if (DR_EC50 == 0.0) DR_EC50 = 0.1;
    if (DR_Hill_Slope == 0.0) DR_Hill_Slope = 1.0;
    if (DR_Maximum == 0.0) DR_Maximum = 1.0;
    nvar = 4;
    vertex[1][0] = DR_EC50;
    vertex[2][0] = DR_Hill_Slope;
    vertex[3][0] = DR_Maximum;
    vertex[4][0] = DR_Minimum;
}

void seedSublevelVariance() {
    nvar = 8;
    vertex[1][0] = var_popen1;
    vertex[2][0] = var_popen2;
    vertex[3][0] = var_popen3;
    vertex[4][0] = var_popen_tot;
    vertex[5][0] = var_conductance1;
    vertex[6][0] = var_conductance2;
    vertex[7][0] = var_conductance3;
    vertex[8][0] = var_numchannels;
}

void seedParabola() {
    BASEVARFIT = readBaseVarFitSwitch(BASEVARFIT);
    nvar = BASEVARFIT ? 3 : 2;
    if (var_baseline == 0.0f) var_baseline = static_cast<float>(strandom(1));
    vertex[1][0] = var_current;
    vertex[2][0] = var_number;
    vertex[3][0] = var_baseline;
}

void seedLorentzian() {
    TWOCOMPONENTLORENTZIAN = readTwoLorentzianSwitch(TWOCOMPONENTLORENTZIAN);
    nvar = TWOCOMPONENTLORENTZIAN ? 4 : 2;
    vertex[1][0] = f_cutoff1;
    vertex[2][0] = f_gzero1;
    if (TWOCOMPONENTLORENTZIAN) {
        vertex[3][0] = f_cutoff2;
        vertex[4][0] = f_gzero2;
    }
}

// ------------------------------------------------------------ read-outs
double meanOfRow(int p) {
    double sum = 0.0;
    for (int v = 0; v < ndim; v++) sum += vertex[p][v];
    return sum / ndim;
}

void extrapolateAmplitudes() {
    const double x0 = fitarray[0][0];
    if (tau1 > 1e-6) {
        extrapamp1 = amplitude1 * std::exp(-(analysispos - x0) / tau1);
        extrapamp2 = 0.0;
    }
    if (expmodel == 2 && tau2 > 1e-6) extrapamp2 = amplitude2 * std::exp(-(analysispos - x0) / tau2);
    if (EXTRAPOLATE) {
        amplitude1 = extrapamp1;
        amplitude2 = extrapamp2;
    }
}

// The read-out of codes 1 to 5: one exponential (rows amplitude, time
// constant, offset) or two (amplitude, time constant of each, offset).
void readoutExponentials(bool two) {
    amplitude1 = withinLimits(1, meanOfRow(1));
    tau1 = withinLimits(2, meanOfRow(2));
    if (two) {
        amplitude2 = withinLimits(3, meanOfRow(3));
        tau2 = withinLimits(4, meanOfRow(4));
        offset = withinLimits(5, meanOfRow(5));
    } else {
        offset = withinLimits(3, meanOfRow(3));
        amplitude2 = 0.0;
        tau2 = 0.0;
    }
    vertex[1][0] = amplitude1;
    vertex[2][0] = tau1;
    if (two) {
        vertex[3][0] = amplitude2;
        vertex[4][0] = tau2;
        vertex[5][0] = offset;
    } else {
        vertex[3][0] = offset;
    }
    extrapolateAmplitudes();
}
void readoutOneExponential() { readoutExponentials(false); }
void readoutTwoExponentials() { readoutExponentials(true); }

// With FIXED on, every fixed parameter's global takes its fixed value after
// the read-out (the analysis panel has shown the fitted ones): parameter 3
// is the offset of one exponential, the second amplitude of two.
void takeFixedExponentials(bool two) {
    double* const parameters[6] = {nullptr, &amplitude1, &tau1, two ? &amplitude2 : &offset, &tau2, &offset};
    const int last = two ? 5 : 3;
    for (int p = 1; p <= last; p++)
        if (fixedvar[p]) *parameters[p] = fvparameters[p];
}
void takeFixedOneExponential() { takeFixedExponentials(false); }
void takeFixedTwoExponentials() { takeFixedExponentials(true); }

void readoutHill() {
    const int b = bestvertex;
    DR_EC50 = withinLimits(1, vertex[1][b]);
    DR_Hill_Slope = withinLimits(2, vertex[2][b]);
    DR_Maximum = withinLimits(3, vertex[3][b]);
    DR_Minimum = withinLimits(4, vertex[4][b]);
    vertex[1][0] = DR_EC50;
    vertex[2][0] = DR_Hill_Slope;
    vertex[3][0] = DR_Maximum;
    vertex[4][0] = DR_Minimum;
}

void readoutSublevelVariance() {
    double* const targets[8] = {&var_popen1,       &var_popen2,       &var_popen3,
                                &var_popen_tot,    &var_conductance1, &var_conductance2,
                                &var_conductance3, &var_numchannels};
    const int b = bestvertex;
    for (int p = 1; p <= 8; p++) {
        *targets[p - 1] = withinLimits(p, vertex[p][b]);
        vertex[p][0] = *targets[p - 1];
    }
}

void readoutParabola() {
    float* const targets[3] = {&var_current, &var_number, &var_baseline};
    const int b = bestvertex;
    for (int p = 1; p <= 3; p++) {
        *targets[p - 1] = static_cast<float>(withinLimits(p, vertex[p][b]));
        vertex[p][0] = *targets[p - 1];
    }
}

void readoutLorentzian() {
    const int b = bestvertex;
    const int n = TWOCOMPONENTLORENTZIAN ? 4 : 2;
    float* const targets[4] = {&f_cutoff1, &f_gzero1, &f_cutoff2, &f_gzero2};
    for (int p = 1; p <= n; p++) {
        *targets[p - 1] = static_cast<float>(withinLimits(p, std::fabs(vertex[p][b])));
        vertex[p][0] = *targets[p - 1];
    }
}

// The objectives of the dwell-time (8) and waveform (10) contexts belong to
// their fits, which register them at start-up; a test may plug another one
// in. A context whose fit registered none scores every point at the cap.
struct PluggedObjective {
    int code;
    void (*registered)(int);
    void (*inUse)(int);
};
PluggedObjective pluggedObjectives[] = {{8, nullptr, nullptr}, {10, nullptr, nullptr}};

PluggedObjective* pluggedFor(int code) {
    for (PluggedObjective& plugged : pluggedObjectives)
        if (plugged.code == code) return &plugged;
    return nullptr;
}

void evaluatePlugged(int code, int column) {
    const PluggedObjective* plugged = pluggedFor(code);
    if (plugged && plugged->inUse)
        plugged->inUse(column);
    else
        vertex[0][column] = CAPPEDOBJECTIVE;
}
void objectiveDwellTimes(int column) { evaluatePlugged(8, column); }
void objectiveWaveform(int column) { evaluatePlugged(10, column); }



// The fit contexts. Codes 4 and 5 have start settings but no model function;
// their objective compares the data with whatever row 2 holds.
const ExpModelEntry expModelTable[] = {
    {1, "one exponential", seedOneExponential, 3, {2.5f, 1.0f, 0.5f}, func1, nullptr,
     readoutOneExponential, 1u << 2, 1u << 2, nullptr, nullptr, exponentialLeavingStart, {"", ""},
     "the fitted points", showFitResults, takeFixedOneExponential},
    {2, "two exponentials", seedTwoExponentials, 5, {1.5f, 1.0f, 1.5f, 1.0f, 1.0f}, func2,
     nullptr, readoutTwoExponentials, (1u << 2) | (1u << 4), (1u << 2) | (1u << 4), nullptr, nullptr,
     exponentialLeavingStart, {"", ""}, "the fitted points", showFitResults, takeFixedTwoExponentials,
     otherComponentOrder},
    {3, "rising exponential", seedRisingExponential, 3, {2.5f, 1.0f, 0.5f}, funcassoc, nullptr,
     readoutOneExponential, 1u << 2, 1u << 2, nullptr, nullptr, exponentialLeavingStart, {"", ""},
     "the fitted points", showFitResults, takeFixedOneExponential},
    {4, "exponentials (8 parameters)", seedCode4, 5, {1.5f, 1.0f, 1.5f, 1.0f, 1.0f}, nullptr,
     nullptr, readoutTwoExponentials, 0u, 0u, nullptr, nullptr, nullptr, {"", ""}, "the fitted points",
     showFitResults, takeFixedTwoExponentials},
    {5, "exponential (unit amplitude)", seedCode5, 3, {0.1f, 1.0f, 0.5f}, nullptr, nullptr,
     readoutOneExponential, 0u, 0u, nullptr, nullptr, nullptr, {"", ""}, "the fitted points", showFitResults,
     takeFixedOneExponential},
    {6, "Hill dose-response", seedHill, 4, {2.5f, 1.0f, 0.5f, 0.5f}, DR_func, nullptr,
     readoutHill, 0, 1u << 1},
    {7, "sublevel variance", seedSublevelVariance, 8,
     {0.5f, 0.5f, 0.5f, 0.5f, 10.0f, 10.0f, 10.0f, 20.0f}, varfunc, nullptr,
     readoutSublevelVariance, 0u, 0u, nullptr, nullptr, nullptr, {"", ""}, "the fitted points",
     SetVarianceFitValues},
    {-7, "variance parabola", seedParabola, 3, {4.0f, 4.0f, 4.0f}, varfunc1, nullptr,
     readoutParabola, 0u, 1u << 2, undeterminedParabolaParameter, undeterminedParabolaText},
    {-8, "Lorentzian spectrum", seedLorentzian, 4, {4.0f, 4.0f, 4.0f, 4.0f}, Lorentzfunc,
     nullptr, readoutLorentzian, 0u, (1u << 1) | (1u << 3), undeterminedLorentzianParameter,
     undeterminedLorentzianText, nullptr, {" kHz", ""}, "the fitted points", nullptr, nullptr,
     otherComponentOrder},
    {8, "dwell-time likelihood", nullptr, 0, {}, nullptr, objectiveDwellTimes, nullptr, 0u, 0u, nullptr, nullptr,
     nullptr, {" ms", " %"}, "the fitted intervals"},
    {10, "waveform fit", nullptr, 0, {}, nullptr, objectiveWaveform, nullptr},
};

// Sum in double of the squared residuals, model less data, over four running
// sums (points i, i + 4, ...) added at the end: the same order every time,
// and four times shorter chains of dependent additions than one sum. Row 3
// gets each squared residual stored as float.
template <typename Model>
double squaredResiduals(const Model* model, int n) {
    const float* data = fitarray[1];
    float* squares = fitarray[3];
    double lane[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; k++) {
            const double r = static_cast<double>(model[i + k]) - data[i + k];
            squares[i + k] = static_cast<float>(r * r);
            lane[k] += r * r;
        }
    for (; i < n; i++) {
        const double r = static_cast<double>(model[i]) - data[i];
        squares[i] = static_cast<float>(r * r);
        lane[i % 4] += r * r;
    }
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

// The model in double when the context has a model function of its own;
// otherwise whatever row 2 holds.
double sumOfSquaredResiduals(int n, bool exact) {
    return exact ? squaredResiduals(fitmodel, n) : squaredResiduals(fitarray[2], n);
}

// The objective's own zero for the convergence test: a least-squares fit
// counts sums of squares below the rounding of its single-precision data as
// nothing; an objective of its own (the likelihood) has no such scale and is
// compared purely relatively.
double convergenceFloor(const ExpModelEntry* entry) {
    if (entry && entry->objective) return 0.0;
    const int n = fitPointsInUse();
    return dataSumOfSquaresFloor(fitarray[1], n);
}

}  // namespace

double simplexSpread(double fw, double fb, double floor) {
    const double denominator = std::fabs(fw) + std::fabs(fb) + std::max(floor, std::numeric_limits<double>::min());
    return 2.0 * std::fabs(fw - fb) / denominator;
}

double dataSumOfSquaresFloor(const float* data, int n) {
    constexpr double resolution = std::numeric_limits<float>::epsilon();
    double sum = 0.0;
    for (int i = 0; i < n; i++) sum += static_cast<double>(data[i]) * data[i];
    return resolution * resolution * sum;
}

float goodnessOfFit(double fitSquares, double total) {
    if (!(total > 0.0) || std::isnan(fitSquares)) return 0.0f;
    const double goodness = 1.0 - fitSquares / total;
    return static_cast<float>(std::max(goodness, -static_cast<double>(std::numeric_limits<float>::max())));
}

double dataSumOfSquaresAboutMean(const float* data, int n) {
    if (n <= 0) return 0.0;
    double mean = 0.0;
    for (int i = 0; i < n; i++) mean += data[i];
    mean /= n;
    double total = 0.0;
    for (int i = 0; i < n; i++) total += (data[i] - mean) * (data[i] - mean);
    return total;
}

void registerObjective(int code, void (*objective)(int)) {
    PluggedObjective* plugged = pluggedFor(code);
    if (!plugged) return;
    if (plugged->inUse == plugged->registered) plugged->inUse = objective;
    plugged->registered = objective;
}

void (*plugObjective(int code, void (*objective)(int)))(int) {
    PluggedObjective* plugged = pluggedFor(code);
    if (!plugged) return nullptr;
    void (*previous)(int) = plugged->inUse;
    plugged->inUse = objective ? objective : plugged->registered;
    return previous;
}

double fitSpan() {
    const int n = fitPointsInUse();
    return n > 1 ? std::fabs(static_cast<double>(fitarray[0][n - 1]) - fitarray[0][0]) : 0.0;
}

int undeterminedRow(int column) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    if (entry && entry->undetermined) return entry->undetermined(column).row;
    if (!entry || entry->timeConstantRows == 0) return 0;
    const double span = fitSpan();
    if (!(span > 0.0)) return 0;
    for (int p = 1; p <= nvar && p < 32; p++)
        if ((entry->timeConstantRows >> p & 1u) && !(std::fabs(vertex[p][column]) <= UNDETERMINED_SPAN_RATIO * span))
            return p;
    return 0;
}

std::string undeterminedRowText(int column) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    return entry && entry->undeterminedText ? entry->undeterminedText(column) : std::string();
}

const ExpModelEntry* findExpModel(int code) {
    for (const ExpModelEntry& entry : expModelTable)
        if (entry.code == code) return &entry;
    return nullptr;
}

// ---------------------------------------------------------------- objective
void sumofsquares(int column) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    if (entry && entry->objective) {
        entry->objective(column);
        return;
    }
    // With the limits in force every point is scored, and kept, within its
    // ranges: a trial beyond a limit is moved onto it, as the model moves a
    // time constant to its positive value. A penalty would leave the search
    // free to end beyond a limit wherever it grows too slowly for the
    // parameter's units (molar concentrations), and the best point then
    // belongs to no fit within the limits.
    if (FITLIMITS) keepWithinLimits(column);
    const bool exact = entry && entry->model;
    if (exact) entry->model(column);
    double objective = sumOfSquaredResiduals(fitPointsInUse(), exact);

    // What is still outside a range (an inverted one, or a value the model
    // moved) pays the penalty.
    if (FITLIMITS) {
        for (int p = 1; p <= nvar; p++) {
            const double x = vertex[p][column];
            if (x > hiloparameter[p][1]) objective += 100.0 * (x - hiloparameter[p][1]) * objective;
            if (x < hiloparameter[p][0]) objective += 100.0 * (hiloparameter[p][0] - x) * objective;
        }
    }
    if (FIXED) {
        for (int p = 1; p <= nvar; p++) {
            if (!fixedvar[p]) continue;
            const double s = fvparameters[p];
            const double d = std::fabs(vertex[p][column] - s);
            // Relative tolerance on the size of the seed, whatever its sign.
            if (d > 0.0005 * std::fabs(s)) {
                objective += 2000.0 * d * objective;
                if (d < 0.1) objective += 1000.0;
            }
        }
    }
    if (!(objective <= MAXOBJECTIVE)) objective = CAPPEDOBJECTIVE;
    vertex[0][column] = objective;
}

// ---------------------------------------------------------------- start simplex
void firstvertex(int /*run*/) {
    forgetLastFit();
    const ExpModelEntry* entry = findExpModel(expmodel);
    if (entry && entry->seed) entry->seed();
    bestvertex = 0;
    if (nvar < 1) nvar = 1;
    if (nvar > MAXFITVARS) nvar = MAXFITVARS;
    ndim = nvar + 1;
    if (entry) {
        for (int p = 1; p <= entry->numsteps && p <= nvar; p++) step[p] = entry->steps[p - 1];
    }

    if (FITLIMITS) {
        for (int p = 1; p <= nvar; p++) {
            const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
            if (vertex[p][0] > hi || vertex[p][0] < lo) vertex[p][0] = lo + (hi - lo) / 2.0;
        }
    }
    evaluateColumn(0);

    for (int v = 1; v < ndim; v++) {
        for (int p = 1; p <= nvar; p++) {
            const double x0 = vertex[p][0];
            const double u = strandom(1);
            const double r = strandom(1);
            double x = (u < 0.5) ? x0 / r : x0 * r;
            if (FITLIMITS) {
                const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
                if (x > hi)
                    x = x0 + strandom(1) * (hi - x0);
                else if (x < lo)
                    x = x0 + strandom(1) * (lo - x0);
            }
            vertex[p][v] = x;
        }
        evaluateColumn(v);
    }
    extract(0);
    bestvertex = firstLowestColumn();
}

// ---------------------------------------------------------------- search
namespace {

// The problem of the engine's fit contexts. Every least-squares context
// compares the model of fitarray row 2 (in double where the context has a
// model function) with the data of row 1: those are its residuals, checked by
// Levenberg-Marquardt. The working limit table holds the ranges of the fit
// (in force while FITLIMITS is on), and fixed parameters stay where they are.
// A context whose objective is its fit's own (8, 10) keeps its limits itself
// and is checked by a Newton step on the objective where its fit registered
// that check.
void engineResiduals(std::vector<double>& r, std::vector<double>& model) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    const bool exact = entry && entry->model;
    const int n = fitPointsInUse();
    r.resize(n);
    model.resize(n);
    for (int i = 0; i < n; i++) {
        model[i] = exact ? fitmodel[i] : fitarray[2][i];
        r[i] = model[i] - fitarray[1][i];
    }
}

bool engineFixed(int p) { return FIXED && fixedvar[p]; }

bool engineScale(int p) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    return entry && p < 32 && (entry->scaleRows >> p & 1u);
}

std::string engineRowName(int row) {
    const std::string name = fitRowName(expmodel, row);
    return name.empty() ? "parameter " + std::to_string(row) : name;
}

const char* engineRowUnit(int row) {
    const ExpModelEntry* entry = findExpModel(expmodel);
    return entry ? entry->units[row % 2 ? 0 : 1] : "";
}

// The engine's own search: its objective, tolerance floor, evaluation limit
// and check, with the window kept live and a stop ending the run. With
// `checkClaims` false, in a context without a check, a later run of the
// caller's, from this one's result, confirms a claimed minimum.
FitProblem engineProblem(bool checkClaims) {
    FitProblem problem;
    const ExpModelEntry* entry = findExpModel(expmodel);
    problem.evaluate = evaluateColumn;
    problem.floor = convergenceFloor(entry);
    problem.iterations = numiterations;
    problem.checkClaims = checkClaims;
    problem.fixed = engineFixed;
    if (!(entry && entry->objective)) {
        problem.limitTable = hiloparameter;
        problem.limitsInForce = FITLIMITS != 0;
    }
    if (entry && !entry->objective) {
        problem.residuals = engineResiduals;
        // Codes without a model function compare the float row 2.
        problem.precision = entry->model ? DBL_EPSILON : FLT_EPSILON;
        problem.scale = engineScale;
        problem.points = fitPointsInUse();
        problem.goodness = true;
    }
    problem.stop = [] { return runProgressTick(static_cast<double>(numeval) / std::max(1, numiterations)); };
    problem.finish = [](int best, bool) { evaluateColumn(best); };
    problem.undetermined = undeterminedRow;
    problem.rowName = engineRowName;
    problem.rowUnit = engineRowUnit;
    problem.undeterminedText = undeterminedRowText;
    if (entry) {
        problem.leave = entry->leave;
        problem.otherOrder = entry->otherOrder;
        problem.fitted = entry->fitted;
        problem.timeConstantRows = entry->timeConstantRows;
    }
    return problem;
}

int engineSearch(bool checkClaims) {
    FitProblem problem = engineProblem(checkClaims);
    return simplexSearch(problem);
}

}  // namespace

FitProblem engineFitProblem() {
    FitProblem problem = engineProblem(true);
    problem.outcome = lastFitProblem().outcome;
    return problem;
}

int simplex() { return engineSearch(true); }

int simplex(FitProblem problem) { return simplexSearch(problem); }

// Runs `first` to `last` of a fit, each from its own start simplex and read
// out into the fit's globals. Every run's claimed minimum is checked by the
// context's second method; in a context without one, each run starts a
// fresh simplex of its full starting size at the last one's result, so only
// the last run confirms a minimum it claims with one of its own. The series
// is long work: a stop ends it with the run it stopped (core/run_progress.h).
int simplexRuns(int first, int last, int* evaluations) {
    RunWork work(StopToggle::Main, kFittingInterrupted);
    int result = 0;
    for (int run = first; run <= last; ++run) {
        firstvertex(run);
        result = engineSearch(run == last);
        if (evaluations) *evaluations += numeval;
        extract(1);
        if (result == 3) break;
    }
    return result;
}

// ---------------------------------------------------------------- read-out
void extract(int mode) {
    const ExpModelEntry* entry = findExpModel(expmodel);

    if (mode >= 2) {
        bestvertex = firstLowestColumn();
        // Every parameter of the search (the Hill fit's four among them).
        for (int p = 1; p <= nvar; p++) vertex[p][0] = vertex[p][bestvertex];
    }
    if (mode == 1 && entry && entry->readout) entry->readout();
    if (entry && entry->show) entry->show();

    if (mode != 0) {
        evaluateColumn(0);
        if (FIXED && entry && entry->takeFixed) entry->takeFixed();
        // What is reported is the fit itself: the sum of squares of the
        // residuals, without the limit and fixed-parameter penalties.
        const int n = fitPointsInUse();
        if (entry && entry->objective) {
            fitsumofsquares = vertex[0][0];
        } else {
            fitsumofsquares = sumOfSquaredResiduals(n, entry && entry->model);
        }
        // Every fit is judged against the spread of its own points.
        const double total = dataSumOfSquaresAboutMean(fitarray[1], n);
        sumsquarestot = static_cast<float>(total);
        goodnessoffit = goodnessOfFit(fitsumofsquares, total);
    }
    showFitStatistics(mode > 0);
}

// ---------------------------------------------------------------- diagnosis
void report() {
    auto printColumns = [](int from, int to) {
        for (int p = 1; p <= nvar; p++) {
            for (int v = from; v <= to && v < ndim; v++) std::printf("v[%d,%d]=%.3e ", p, v, vertex[p][v]);
            std::printf("\n");
        }
        for (int v = from; v <= to && v < ndim; v++) std::printf("v[x,%d] ss= %.5e ", v, vertex[0][v]);
        std::printf("\n");
    };
    printColumns(0, 3);
    if (ndim > 4) printColumns(4, ndim - 1);
    for (int p = 1; p <= nvar; p++) std::printf("v[%d,sum]=%.3e", p, vertex[p][ndim]);
    std::printf("\n");
}

}  // namespace ivale
