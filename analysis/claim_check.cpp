// The check of a minimum the search claims, by the fit's second method, and
// its polish to the local minimum.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis/search_run.h"
#include "engine/minimum_check.h"

namespace ivale {

namespace {

// Steps of a Levenberg-Marquardt or Newton polish at least, per check (it
// may take as many more as the run's evaluation budget has left).
constexpr int POLISH_STEPS = 25;
// Steps of the check at the evaluation limit: a budget of its own, small
// beside the run's, for a search that stopped next to a minimum.
constexpr int LIMIT_POLISH_STEPS = 20;
// Evaluations of the polish that confirms a minimum the check found on a
// model stored in single precision (engine/minimum_check.h): the size a
// Levenberg-Marquardt polish needs to walk a narrow valley down from a
// false claim to the minimum (100 to 140 evaluations for eight rates).
constexpr int CONFIRMATION_EVALUATIONS = 150;

// The bounds the check keeps row p to: the limits in force, and 0 below a
// rate.
void checkRange(const FitProblem& problem, int p, double& lo, double& hi) {
    lo = -HUGE_VAL;
    hi = HUGE_VAL;
    double a = 0.0, b = 0.0;
    if (problem.limitsInForce && limitRange(problem, p, a, b)) {
        lo = a;
        hi = b;
    }
    if (problem.positive) lo = std::max(lo, 0.0);
}

// The independent check of the minimum claimed at column b (engine/
// minimum_check.h), each point it tries scored in the trial column. The
// starting simplex gives each parameter a size for its finite-difference
// step where its value is 0.
MinimumCheckResult checkClaimAt(SearchRun& run, int b, int steps) {
    const FitProblem& f = run.problem;
    MinimumCheckProblem problem;
    problem.parameters = nvar;
    problem.leastSquares = f.residuals != nullptr;
    problem.precision = f.precision;
    problem.tolerance = fractolerance;
    problem.floor = f.floor;
    problem.oneStandardError = f.oneStandardError;
    problem.iterations = steps;
    if (f.residuals && f.precision >= FLT_EPSILON) problem.confirmation = CONFIRMATION_EVALUATIONS;
    problem.lower.assign(nvar, -HUGE_VAL);
    problem.upper.assign(nvar, HUGE_VAL);
    problem.typical.assign(nvar, 0.0);
    problem.held.assign(nvar, 0);
    problem.scale.assign(nvar, 0);
    std::vector<double> x0(nvar);
    for (int p = 1; p <= nvar; p++) {
        checkRange(f, p, problem.lower[p - 1], problem.upper[p - 1]);
        problem.held[p - 1] = f.fixed && f.fixed(p);
        problem.scale[p - 1] = f.scale && f.scale(p);
        problem.typical[p - 1] = std::max(run.startSize[p], static_cast<double>(std::fabs(step[p])));
        x0[p - 1] = vertex[p][b];
    }
    const int trial = ndim + 1;
    problem.evaluate = [&](std::vector<double>& x, std::vector<double>* r, std::vector<double>* model) {
        for (int p = 1; p <= nvar; p++) vertex[p][trial] = x[p - 1];
        run.evaluate(trial);
        // the objective may have made a parameter positive in place
        for (int p = 1; p <= nvar; p++) x[p - 1] = vertex[p][trial];
        const double value = vertex[0][trial];
        if (!(value < CAPPEDOBJECTIVE)) return HUGE_VAL;
        if (r && model && f.residuals) f.residuals(*r, *model);
        return value;
    };
    problem.stop = [&f] { return f.stop && f.stop(); };
    return checkMinimum(problem, x0, vertex[0][b]);
}

// Every vertex at column b's point: the simplex a checked minimum ends with,
// so that a read-out from any vertex, or from their mean, takes it.
void collapseOnto(SearchRun& run, int b) {
    for (int v = 0; v < ndim; v++) {
        if (v == b) continue;
        for (int p = 0; p <= nvar; p++) vertex[p][v] = vertex[p][b];
    }
    run.computeColumnSums();
}

}  // namespace

// Where the check lowers the objective beyond the tolerance the claim was
// false and it polishes to the local minimum, for POLISH_STEPS steps or as
// many more as the run's budget leaves (a step costs a Jacobian and a trial
// or two). The run ends where it holds, converged when every parameter is
// determined there; a polish still descending at its last step ends the run
// unconverged at the lowest point it reached.
int polishSteps(const SearchRun& run) { return std::max(POLISH_STEPS, (run.limit - numeval) / (nvar + 2)); }

bool checkClaim(SearchRun& run, int b, int steps) {
    const MinimumCheckResult c = checkClaimAt(run, b, steps);
    FitOutcome& found = run.problem.outcome;
    numeval += c.evaluations;
    found.evaluations += c.evaluations;
    if (c.unchecked) {
        run.uncheckable = true;
        return false;
    }
    found.minimumChecked = false;
    found.undeterminedRows.clear();
    found.boundRows.clear();
    found.idleRows.clear();
    CONVERGE = 0;
    if (c.stopped) {
        run.stopped = true;
        return false;
    }
    if (c.moved) {
        for (int p = 1; p <= nvar; p++) {
            vertex[p][ndim] += c.x[p - 1] - vertex[p][b];
            vertex[p][b] = c.x[p - 1];
        }
        vertex[0][b] = c.objective;
        run.noteAdmissible(b);
    }
    // The run ends at the point the check ended at, whichever vertex or mean
    // of vertices the fit reads out.
    collapseOnto(run, b);
    run.ranOut = !c.holds;
    if (!c.holds) return false;
    found.minimumChecked = true;
    for (int j : c.undetermined) found.undeterminedRows.push_back(j + 1);
    for (int j : c.bound) found.boundRows.push_back(j + 1);
    for (int j : c.idle) found.idleRows.push_back(j + 1);
    CONVERGE = found.undeterminedRows.empty() ? 1 : 0;
    return true;
}

// The evaluation limit reached with column b best: a search stopped next to
// a minimum is taken there by the check, which runs with a small budget of
// its own (its evaluations counted), and the run ends at the point it
// reaches: converged where it holds with every row determined, else not. A
// point that cannot be trusted is not checked.
bool checkAtLimit(SearchRun& run, int b) {
    if (!run.problem.checksClaims() || run.uncheckable) return false;
    if (!(vertex[0][b] < CAPPEDOBJECTIVE) || (run.problem.limitsInForce && !run.admissible(b))) return false;
    checkClaim(run, b, LIMIT_POLISH_STEPS);
    return !run.uncheckable;
}

bool looksDegenerate(const SearchRun& run, int b) {
    const FitOutcome& found = run.problem.outcome;
    return (found.minimumChecked && !found.undeterminedRows.empty()) || run.undetermined(b);
}

}  // namespace ivale
