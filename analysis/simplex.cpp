// The curve fits of the engine's fit contexts: start simplex with random
// vertices, the objective with its limit and fixed-parameter penalties, the
// search's problem and the read-out (see simplex.h).
#include "analysis/simplex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/component_order.h"
#include "analysis/exponential_starts.h"
#include "analysis/fit_doubts.h"
#include "analysis/fit_readouts.h"
#include "analysis/fit_settings.h"
#include "analysis/hill_start.h"
#include "analysis/measures.h"
#include "analysis/simplex_hooks.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/held_trace.h"

namespace ivale {

namespace {

// With limits on, a value never leaves its range (a range whose minimum
// lies above its maximum is stored as typed and moves nothing).
double withinLimits(const FitSettings& settings, int p, double value) {
    if (!settings.limitsOn) return value;
    const double lo = settings.limits[p][0], hi = settings.limits[p][1];
    if (lo > hi) return value;
    return std::clamp(value, lo, hi);
}

// The read-out's settings: the working limit table for the fit's rows.
FitSettings readOutSettings(const CurveFit& fit) { return FitSettings::current(fit.nvar, hiloparameter); }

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

void seedOneExponential(std::vector<double>& x0) {
    seedExponentialGlobals();
    x0 = {amplitude1, tau1, offset};
}

void seedTwoExponentials(std::vector<double>& x0) {
    seedExponentialGlobals();
    x0 = {amplitude1, tau1, amplitude2, tau2, offset};
}

void seedRisingExponential(std::vector<double>& x0) {
    seedExponentialGlobals();
    x0 = {amplitude1, risetime, offset};
}

// Code 4: filled like code 2, with eight parameters (rows 6 to 8 start at 0).
void seedCode4(std::vector<double>& x0) {
    seedTwoExponentials(x0);
    x0.resize(8, 0.0);
}

// Code 5: filled like code 1, with 1.0 as the first parameter.
void seedCode5(std::vector<double>& x0) {
    seedOneExponential(x0);
    x0[0] = 1.0;
}

void seedHill(std::vector<double>& x0) {
    if (DR_EC50 == 0.0) DR_EC50 = 0.1;
    if (DR_Hill_Slope == 0.0) DR_Hill_Slope = 1.0;
    if (DR_Maximum == 0.0) DR_Maximum = 1.0;
    x0 = {DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum};
}

void seedSublevelVariance(std::vector<double>& x0) {
    x0 = {var_popen1,       var_popen2,       var_popen3,       var_popen_tot,
          var_conductance1, var_conductance2, var_conductance3, var_numchannels};
}

void seedParabola(std::vector<double>& x0) {
    BASEVARFIT = readBaseVarFitSwitch(BASEVARFIT);
    if (var_baseline == 0.0f) var_baseline = static_cast<float>(strandom(1));
    x0 = {var_current, var_number, var_baseline};
    x0.resize(BASEVARFIT ? 3 : 2);
}

void seedLorentzian(std::vector<double>& x0) {
    TWOCOMPONENTLORENTZIAN = readTwoLorentzianSwitch(TWOCOMPONENTLORENTZIAN);
    x0 = {f_cutoff1, f_gzero1};
    if (TWOCOMPONENTLORENTZIAN) x0.insert(x0.end(), {f_cutoff2, f_gzero2});
}

// ------------------------------------------------------------ read-outs
double meanOfRow(const CurveFit& fit, int p) {
    double sum = 0.0;
    for (const std::vector<double>& v : fit.result.vertices) sum += v[p - 1];
    return sum / static_cast<double>(fit.result.vertices.size());
}

void extrapolateAmplitudes(const CurveFit& fit) {
    const double x0 = fit.points->x.empty() ? 0.0 : fit.points->x[0];
    if (tau1 > 1e-6) {
        extrapamp1 = amplitude1 * std::exp(-(analysispos - x0) / tau1);
        extrapamp2 = 0.0;
    }
    if (fit.code == 2 && tau2 > 1e-6) extrapamp2 = amplitude2 * std::exp(-(analysispos - x0) / tau2);
    if (EXTRAPOLATE) {
        amplitude1 = extrapamp1;
        amplitude2 = extrapamp2;
    }
}

// The read-out of codes 1 to 5: one exponential (rows amplitude, time
// constant, offset) or two (amplitude, time constant of each, offset), the
// mean of the vertices.
void readoutExponentials(CurveFit& fit, bool two) {
    const FitSettings s = readOutSettings(fit);
    amplitude1 = withinLimits(s, 1, meanOfRow(fit, 1));
    tau1 = withinLimits(s, 2, meanOfRow(fit, 2));
    if (two) {
        amplitude2 = withinLimits(s, 3, meanOfRow(fit, 3));
        tau2 = withinLimits(s, 4, meanOfRow(fit, 4));
        offset = withinLimits(s, 5, meanOfRow(fit, 5));
    } else {
        offset = withinLimits(s, 3, meanOfRow(fit, 3));
        amplitude2 = 0.0;
        tau2 = 0.0;
    }
    std::vector<double>& column0 = fit.result.vertices[0];
    column0[0] = amplitude1;
    column0[1] = tau1;
    if (two) {
        column0[2] = amplitude2;
        column0[3] = tau2;
        column0[4] = offset;
    } else {
        column0[2] = offset;
    }
    extrapolateAmplitudes(fit);
}
void readoutOneExponential(CurveFit& fit) { readoutExponentials(fit, false); }
void readoutTwoExponentials(CurveFit& fit) { readoutExponentials(fit, true); }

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

// The best vertex's rows into `targets` (within the limits in force, as
// `stored` stores them) and into vertex 0.
template <typename T, typename Stored>
void readOutBest(CurveFit& fit, T* const* targets, int rows, Stored stored) {
    const FitSettings s = readOutSettings(fit);
    const std::vector<double>& best = fit.result.vertices[fit.result.best];
    std::vector<double>& column0 = fit.result.vertices[0];
    for (int p = 1; p <= rows; p++) {
        *targets[p - 1] = static_cast<T>(withinLimits(s, p, stored(best[p - 1])));
        column0[p - 1] = *targets[p - 1];
    }
}

double asIs(double x) { return x; }
double absolute(double x) { return std::fabs(x); }

void readoutHill(CurveFit& fit) {
    double* const targets[4] = {&DR_EC50, &DR_Hill_Slope, &DR_Maximum, &DR_Minimum};
    readOutBest(fit, targets, 4, asIs);
}

void readoutSublevelVariance(CurveFit& fit) {
    double* const targets[8] = {&var_popen1,       &var_popen2,       &var_popen3,
                                &var_popen_tot,    &var_conductance1, &var_conductance2,
                                &var_conductance3, &var_numchannels};
    readOutBest(fit, targets, 8, asIs);
}

void readoutParabola(CurveFit& fit) {
    float* const targets[3] = {&var_current, &var_number, &var_baseline};
    readOutBest(fit, targets, fit.nvar, asIs);
}

void readoutLorentzian(CurveFit& fit) {
    float* const targets[4] = {&f_cutoff1, &f_gzero1, &f_cutoff2, &f_gzero2};
    readOutBest(fit, targets, fit.nvar, absolute);
}

// ------------------------------------------------------------ own measures
UndeterminedParameter parabolaUndetermined(const FitPoints& points, const ModelSwitches&, std::span<const double> x) {
    return undeterminedParabolaParameter(points, x);
}
std::string parabolaUndeterminedText(const FitPoints& points, const ModelSwitches&, std::span<const double> x) {
    return undeterminedParabolaText(points, x);
}
UndeterminedParameter lorentzianUndetermined(const FitPoints& points, const ModelSwitches& s,
                                             std::span<const double> x) {
    return undeterminedLorentzianParameter(points, s.twoLorentzians, x);
}
std::string lorentzianUndeterminedText(const FitPoints& points, const ModelSwitches& s, std::span<const double> x) {
    return undeterminedLorentzianText(points, s.twoLorentzians, x);
}

// The fit contexts. Codes 4 and 5 have start settings but no model function;
// their objective compares the data with the model values as loaded.
const ExpModelEntry expModelTable[] = {
    {1, "one exponential", seedOneExponential, 3, {2.5f, 1.0f, 0.5f}, func1, readoutOneExponential, 1u << 2, 1u << 2,
     nullptr, nullptr, exponentialLeavingStart, {"", ""}, showFitResults, takeFixedOneExponential},
    {2, "two exponentials", seedTwoExponentials, 5, {1.5f, 1.0f, 1.5f, 1.0f, 1.0f}, func2, readoutTwoExponentials,
     (1u << 2) | (1u << 4), (1u << 2) | (1u << 4), nullptr, nullptr, exponentialLeavingStart, {"", ""},
     showFitResults, takeFixedTwoExponentials, otherComponentOrder},
    {3, "rising exponential", seedRisingExponential, 3, {2.5f, 1.0f, 0.5f}, funcassoc, readoutOneExponential,
     1u << 2, 1u << 2, nullptr, nullptr, exponentialLeavingStart, {"", ""}, showFitResults, takeFixedOneExponential},
    {4, "exponentials (8 parameters)", seedCode4, 5, {1.5f, 1.0f, 1.5f, 1.0f, 1.0f}, nullptr, readoutTwoExponentials,
     0u, 0u, nullptr, nullptr, nullptr, {"", ""}, showFitResults, takeFixedTwoExponentials},
    {5, "exponential (unit amplitude)", seedCode5, 3, {0.1f, 1.0f, 0.5f}, nullptr, readoutOneExponential, 0u, 0u,
     nullptr, nullptr, nullptr, {"", ""}, showFitResults, takeFixedOneExponential},
    {6, "Hill dose-response", seedHill, 4, {2.5f, 1.0f, 0.5f, 0.5f}, DR_func, readoutHill, 0, 1u << 1, nullptr,
     nullptr, hillDataStart, {"", ""}},
    {7, "sublevel variance", seedSublevelVariance, 8, {0.5f, 0.5f, 0.5f, 0.5f, 10.0f, 10.0f, 10.0f, 20.0f}, varfunc,
     readoutSublevelVariance, 0u, 0u, nullptr, nullptr, nullptr, {"", ""}, SetVarianceFitValues},
    {-7, "variance parabola", seedParabola, 3, {4.0f, 4.0f, 4.0f}, varfunc1, readoutParabola, 0u, 1u << 2,
     parabolaUndetermined, parabolaUndeterminedText},
    {-8, "Lorentzian spectrum", seedLorentzian, 4, {4.0f, 4.0f, 4.0f, 4.0f}, Lorentzfunc, readoutLorentzian, 0u,
     (1u << 1) | (1u << 3), lorentzianUndetermined, lorentzianUndeterminedText, nullptr, {" kHz", ""}, nullptr,
     nullptr, otherComponentOrder},
};

// Sum in double of the squared residuals, model less data, over four running
// sums (points i, i + 4, ...) added at the end: the same order every time,
// and four times shorter chains of dependent additions than one sum;
// `squares`, when given, gets each squared residual stored as float.
template <typename Model>
double squaredResiduals(const Model* model, const float* data, int n, float* squares = nullptr) {
    double lane[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; k++) {
            const double r = static_cast<double>(model[i + k]) - data[i + k];
            if (squares) squares[i + k] = static_cast<float>(r * r);
            lane[k] += r * r;
        }
    for (; i < n; i++) {
        const double r = static_cast<double>(model[i]) - data[i];
        if (squares) squares[i] = static_cast<float>(r * r);
        lane[i % 4] += r * r;
    }
    return (lane[0] + lane[1]) + (lane[2] + lane[3]);
}

}  // namespace

// ---------------------------------------------------------------- objective
namespace {

// The objective of one curve fit with its settings as they were read: the
// fit's points, a model of its own, the limits and fixed parameters.
class CurveObjective {
public:
    CurveObjective(const CurveFit& fit, FitSettings settings)
        : fit_(fit), entry_(findExpModel(fit.code)), settings_(std::move(settings)) {
        model_.x = fit.points->x;
        model_.values.assign(fit.points->x.size(), 0.0);
        model_.switches = ModelSwitches::current();
        model_.interval = traceInterval();
        model_.decay = fit.decay;
    }

    // With the limits in force every point is scored, and kept, within its
    // ranges: a trial beyond a limit is moved onto it, as the model moves a
    // time constant to its positive value. A penalty would leave the search
    // free to end beyond a limit wherever it grows too slowly for the
    // parameter's units (molar concentrations), and the best point then
    // belongs to no fit within the limits.
    double operator()(std::span<double> x) {
        const int nvar = static_cast<int>(x.size());
        if (settings_.limitsOn)
            for (int p = 1; p <= nvar; p++) x[p - 1] = withinLimits(settings_, p, x[p - 1]);
        if (exact()) entry_->model(x, model_);
        double objective = squaresOfResiduals();
        // What is still outside a range (an inverted one, or a value the
        // model moved) pays the penalty.
        if (settings_.limitsOn) {
            for (int p = 1; p <= nvar; p++) {
                const double v = x[p - 1], lo = settings_.limits[p][0], hi = settings_.limits[p][1];
                if (v > hi) objective += 100.0 * (v - hi) * objective;
                if (v < lo) objective += 100.0 * (lo - v) * objective;
            }
        }
        if (settings_.fixedOn) {
            for (int p = 1; p <= nvar; p++) {
                if (!settings_.fixed[p]) continue;
                const double s = settings_.fixedValues[p];
                const double d = std::fabs(x[p - 1] - s);
                // Relative tolerance on the size of the seed, whatever its sign.
                if (d > 0.0005 * std::fabs(s)) {
                    objective += 2000.0 * d * objective;
                    if (d < 0.1) objective += 1000.0;
                }
            }
        }
        if (!(objective <= MAXOBJECTIVE)) objective = CAPPEDOBJECTIVE;
        return objective;
    }

    // The sum of squares of the point evaluated last, without penalties;
    // `squares` gets each squared residual as float.
    double squaresOfResiduals(float* squares = nullptr) const {
        const int n = fit_.points->size();
        const float* y = fit_.points->y.data();
        return exact() ? squaredResiduals(model_.values.data(), y, n, squares)
                       : squaredResiduals(fit_.heldModel.data(), y, n, squares);
    }

    // The residuals of the point evaluated last and the model values they
    // come from.
    void residuals(std::vector<double>& r, std::vector<double>& model) const {
        const int n = fit_.points->size();
        r.resize(n);
        model.resize(n);
        for (int i = 0; i < n; i++) {
            model[i] = exact() ? model_.values[i] : fit_.heldModel[i];
            r[i] = model[i] - fit_.points->y[i];
        }
    }

    // fitarray rows 2 and 3: the model of the point evaluated last and its
    // squared residuals, as the panels draw them.
    void show() const {
        const int n = fit_.points->size();
        if (exact())
            for (int i = 0; i < n; i++) fitarray[2][i] = static_cast<float>(model_.values[i]);
        squaresOfResiduals(fitarray[3]);
    }

    const ModelSwitches& switches() const { return model_.switches; }
    const FitSettings& settings() const { return settings_; }

private:
    bool exact() const { return entry_ && entry_->model; }
    const CurveFit& fit_;
    const ExpModelEntry* entry_;
    FitSettings settings_;
    CurveModel model_;
};

// The objective of the fit with the settings in force.
std::shared_ptr<CurveObjective> objectiveInForce(const CurveFit& fit) {
    return std::make_shared<CurveObjective>(fit, readOutSettings(fit));
}

int firstLowest(const std::vector<double>& objectives) {
    int best = 0;
    for (int v = 1; v < static_cast<int>(objectives.size()); v++)
        if (objectives[v] < objectives[best]) best = v;
    return best;
}

// First parameter row of x that has run beyond any value the fitted points
// can determine (a time constant more than UNDETERMINED_SPAN_RATIO times
// their span, or what the context's own measure finds), or 0.
int undeterminedRow(const ExpModelEntry* entry, const FitPoints& points, const ModelSwitches& s,
                    std::span<const double> x) {
    if (entry && entry->undetermined) return entry->undetermined(points, s, x).row;
    if (!entry || entry->timeConstantRows == 0) return 0;
    const double span = points.span();
    if (!(span > 0.0)) return 0;
    const int nvar = static_cast<int>(x.size());
    for (int p = 1; p <= nvar && p < 32; p++)
        if ((entry->timeConstantRows >> p & 1u) && !(std::fabs(x[p - 1]) <= UNDETERMINED_SPAN_RATIO * span)) return p;
    return 0;
}

// The problem of the fit: its objective with the settings in force, its
// tolerance floor, evaluation limit and check, with the window kept live and
// a stop ending the run; and what the verdict reads of it. Every least-
// squares context compares its model (in double where the context has a
// model function) with the data: those are its residuals, checked by
// Levenberg-Marquardt. With `checkClaims` false, in a context without a
// check, a later run of the caller's, from this one's result, confirms a
// claimed minimum.
FitProblem curveProblem(const CurveFit& fit, bool checkClaims) {
    const ExpModelEntry* entry = findExpModel(fit.code);
    const auto objective = objectiveInForce(fit);
    const FitSettings& settings = objective->settings();
    const int nvar = fit.nvar;
    FitProblem problem;
    SimplexProblem& search = problem.search;
    search.objective = [objective](std::span<double> x) { return (*objective)(x); };
    search.residuals = [objective](std::vector<double>& r, std::vector<double>& model) {
        objective->residuals(r, model);
    };
    const FitPoints& points = *fit.points;
    search.floor = dataSumOfSquaresFloor(points.y.data(), points.size());
    search.precision = entry && entry->model ? DBL_EPSILON : FLT_EPSILON;
    search.points = points.size();
    search.tolerance = fractolerance;
    search.iterations = numiterations;
    search.checkClaims = checkClaims;
    search.steps = fit.steps;
    search.limitsInForce = settings.limitsOn;
    for (int p = 1; p <= nvar; p++) {
        search.lower.push_back(settings.limits[p][0]);
        search.upper.push_back(settings.limits[p][1]);
        search.fixed.push_back(settings.held(p));
        search.scale.push_back(entry && p < 32 && (entry->scaleRows >> p & 1u));
    }
    const int iterations = numiterations;
    auto tick = [iterations](const SimplexState& s) {
        return runProgressTick(static_cast<double>(s.numeval) / std::max(1, iterations));
    };
    search.stop = tick;
    // A stop seen before an evaluation skips it: the point scores nothing.
    search.skipEvaluation = tick;
    const auto shared = fit.points;
    const ModelSwitches switches = objective->switches();
    search.undetermined = [entry, shared, switches](std::span<const double> x) {
        return undeterminedRow(entry, *shared, switches, x) != 0;
    };
    if (entry && entry->leave) {
        const int code = fit.code;
        search.leave = [entry, code, shared, settings](std::span<const double>, std::span<double> start) {
            return entry->leave(code, *shared, settings, start);
        };
    }
    // An end on a limit goes on from the fit's other starts: its two
    // components in the other order, a start from its points, and its own
    // start pulled inside the limits.
    const bool twoComponents = (fit.code == 2 && nvar == 5) || (fit.code == -8 && switches.twoLorentzians && nvar == 4);
    if (entry && settings.limitsOn) {
        const int code = fit.code;
        search.otherStarts = [entry, code, shared, settings, twoComponents, seeds = fit.seeds](
                                 std::span<const double> x, std::vector<std::vector<double>>& starts) {
            std::vector<double> start(x.begin(), x.end());
            if (twoComponents && entry->otherOrder && entry->otherOrder(settings, x, start)) starts.push_back(start);
            start.assign(x.begin(), x.end());
            if (entry->leave && entry->leave(code, *shared, settings, start)) starts.push_back(start);
            if (seeds.size() == x.size()) starts.push_back(seeds);
        };
    }

    problem.points = fit.points;
    const int code = fit.code;
    problem.rowName = [code](int row) {
        const std::string name = fitRowName(code, row);
        return name.empty() ? "parameter " + std::to_string(row) : name;
    };
    problem.rowUnit = [entry](int row) { return entry ? entry->units[row % 2 ? 0 : 1] : ""; };
    problem.undeterminedRow = [entry, shared, switches](std::span<const double> x) {
        return undeterminedRow(entry, *shared, switches, x);
    };
    if (entry && entry->undeterminedText)
        problem.undeterminedText = [entry, shared, switches](std::span<const double> x) {
            return entry->undeterminedText(*shared, switches, x);
        };
    if (entry) problem.timeConstantRows = entry->timeConstantRows;
    return problem;
}

// The fit's best vertex evaluated once more, so that the fit holds it: its
// model drawn as the fitted curve.
void holdBest(CurveFit& fit) {
    SimplexResult& r = fit.result;
    CurveObjective objective(fit, readOutSettings(fit));
    r.objectives[r.best] = objective(r.vertices[r.best]);
    r.point = r.vertices[r.best];
    r.objective = r.objectives[r.best];
    objective.show();
}

}  // namespace

double sumofsquares(const CurveFit& fit, std::span<double> x) { return (*objectiveInForce(fit))(x); }

std::function<double(std::span<double> x)> curveObjective(const CurveFit& fit) {
    const auto objective = objectiveInForce(fit);
    return [objective](std::span<double> x) { return (*objective)(x); };
}

void showModel(int code, std::vector<double> parameters) {
    const ExpModelEntry* entry = findExpModel(code);
    if (!(entry && entry->model)) return;
    const int n = fitPointsInUse();
    CurveModel m;
    m.x = std::span<const float>(fitarray[0], n);
    m.values.assign(n, 0.0);
    m.switches = ModelSwitches::current();
    m.interval = traceInterval();
    entry->model(parameters, m);
    for (int i = 0; i < n; i++) fitarray[2][i] = static_cast<float>(m.values[i]);
}

const ExpModelEntry* findExpModel(int code) {
    for (const ExpModelEntry& entry : expModelTable)
        if (entry.code == code) return &entry;
    return nullptr;
}

// ---------------------------------------------------------------- start simplex
void takeFitPoints(CurveFit& fit, int code) {
    fit = CurveFit{};
    fit.code = code;
    const int n = fitPointsInUse();
    fit.points->x.assign(fitarray[0], fitarray[0] + n);
    fit.points->y.assign(fitarray[1], fitarray[1] + n);
    const ExpModelEntry* entry = findExpModel(code);
    if (!(entry && entry->model)) fit.heldModel.assign(fitarray[2], fitarray[2] + n);
    fit.decay = newDecayGrid();
}

void firstvertex(CurveFit& fit, int /*run*/) {
    const ExpModelEntry* entry = findExpModel(fit.code);
    std::vector<double> x0(std::max(fit.nvar, 1), 0.0);
    if (entry && entry->seed) entry->seed(x0);
    const int nvar = std::clamp(static_cast<int>(x0.size()), 1, MAXFITVARS);
    x0.resize(nvar, 0.0);
    fit.nvar = nvar;
    fit.steps.assign(nvar, 0.0);
    if (entry)
        for (int p = 1; p <= entry->numsteps && p <= nvar; p++) fit.steps[p - 1] = entry->steps[p - 1];

    if (fit.seeds.empty()) fit.seeds = x0;
    const FitSettings settings = readOutSettings(fit);
    if (settings.limitsOn) {
        for (int p = 1; p <= nvar; p++) {
            const double lo = settings.limits[p][0], hi = settings.limits[p][1];
            if (x0[p - 1] > hi || x0[p - 1] < lo) x0[p - 1] = lo + (hi - lo) / 2.0;
        }
    }
    // A parameter held fixed has its fixed value in every vertex, and the
    // search never moves it.
    auto holdFixed = [&settings, nvar](std::vector<double>& x) {
        for (int p = 1; p <= nvar; p++)
            if (settings.held(p)) x[p - 1] = settings.fixedValues[p];
    };
    holdFixed(x0);
    CurveObjective objective(fit, settings);
    SimplexStart& start = fit.start;
    start.points.assign(1, x0);
    start.objectives.assign(1, objective(start.points[0]));
    const std::vector<double> vertex0 = start.points[0];
    for (int v = 1; v <= nvar; v++) {
        std::vector<double> point(nvar);
        for (int p = 1; p <= nvar; p++) {
            const double x = vertex0[p - 1];
            const double u = strandom(1);
            const double r = strandom(1);
            double value = (u < 0.5) ? x / r : x * r;
            if (settings.limitsOn) {
                const double lo = settings.limits[p][0], hi = settings.limits[p][1];
                if (value > hi)
                    value = x + strandom(1) * (hi - x);
                else if (value < lo)
                    value = x + strandom(1) * (lo - x);
            }
            point[p - 1] = value;
        }
        holdFixed(point);
        start.objectives.push_back(objective(point));
        start.points.push_back(std::move(point));
    }
    objective.show();
    // The simplex stands at the start until the search ends.
    SimplexResult& r = fit.result;
    r = SimplexResult{};
    r.vertices = start.points;
    r.objectives = start.objectives;
    r.best = firstLowest(r.objectives);
    r.point = r.vertices[r.best];
    r.objective = r.objectives[r.best];
    extract(fit, 0);
}

// ---------------------------------------------------------------- search
namespace {

int curveSearch(CurveFit& fit, bool checkClaims) {
    FitProblem problem = curveProblem(fit, checkClaims);
    problem.search.tryOtherStarts = !fit.othersTried;
    fit.result = simplexSearch(problem.search, fit.start);
    fit.othersTried = fit.othersTried || fit.result.otherStartsTried > 0;
    // The evaluations box shows the run's.
    numeval = fit.result.evaluations;
    holdBest(fit);
    return fit.result.code();
}

}  // namespace

int simplex(CurveFit& fit) { return curveSearch(fit, true); }

// Runs `first` to `last` of a fit, each from its own start simplex and read
// out into the fit's globals. Every run's claimed minimum is checked by the
// context's second method; in a context without one, each run starts a
// fresh simplex of its full starting size at the last one's result, so only
// the last run confirms a minimum it claims with one of its own. The series
// is long work: a stop ends it with the run it stopped (engine/run_progress.h).
int simplexRuns(CurveFit& fit, int first, int last, int* evaluations) {
    RunWork work(StopToggle::Main, kFittingInterrupted);
    int result = 0;
    for (int run = first; run <= last; ++run) {
        firstvertex(fit, run);
        result = curveSearch(fit, run == last);
        if (evaluations) *evaluations += numeval;
        extract(fit, 1);
        if (result == 3) break;
    }
    return result;
}

// ---------------------------------------------------------------- read-out
void extract(CurveFit& fit, int mode) {
    const ExpModelEntry* entry = findExpModel(fit.code);
    SimplexResult& r = fit.result;
    if (r.vertices.empty()) return;

    if (mode >= 2) {
        r.best = firstLowest(r.objectives);
        // Every parameter of the search (the Hill fit's four among them).
        r.vertices[0] = r.vertices[r.best];
    }
    if (mode == 1 && entry && entry->readout) entry->readout(fit);
    if (entry && entry->show) entry->show();

    if (mode != 0) {
        CurveObjective objective(fit, readOutSettings(fit));
        r.objectives[0] = objective(r.vertices[0]);
        objective.show();
        if (FIXED && entry && entry->takeFixed) entry->takeFixed();
        // What is reported is the fit itself: the sum of squares of the
        // residuals, without the limit and fixed-parameter penalties.
        fit.sumOfSquares = objective.squaresOfResiduals();
        fitsumofsquares = fit.sumOfSquares;
        // Every fit is judged against the spread of its own points.
        const FitPoints& points = *fit.points;
        const double total = dataSumOfSquaresAboutMean(points.y.data(), points.size());
        sumsquarestot = static_cast<float>(total);
        goodnessoffit = goodnessOfFit(fitsumofsquares, total);
    }
    showFitStatistics(mode > 0);
}

// ---------------------------------------------------------------- verdict
FitDoubts curveFitDoubts(const CurveFit& fit, int result, const double limits[][2],
                         std::function<void(FitDoubts&)> judge) {
    FitProblem problem = curveProblem(fit, true);
    SimplexProblem& search = problem.search;
    search.limitsInForce = FITLIMITS && limits;
    for (int p = 1; p <= fit.nvar; p++) {
        search.lower[p - 1] = limits ? limits[p][0] : 0.0;
        search.upper[p - 1] = limits ? limits[p][1] : 0.0;
    }
    FitSettings unlimited = readOutSettings(fit);
    unlimited.limitsOn = false;
    const auto objective = std::make_shared<CurveObjective>(fit, unlimited);
    problem.objectiveUnlimited = [objective](std::span<double> x) { return (*objective)(x); };
    problem.judge = std::move(judge);
    if (fit.result.vertices.empty()) return fitVerdict(problem, FitResult(result));
    return fitVerdict(problem, fitResultOf(result, fit.result, fit.readOut(), fit.sumOfSquares));
}

}  // namespace ivale
