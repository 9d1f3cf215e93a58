// A minimum the search claims: its check by the fit's second method with
// the polish to the local minimum, or, where the fit has none, its
// confirmation by a fresh simplex.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/minimum_check.h"
#include "engine/simplex_run.h"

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
// Fresh simplexes at most that a claim gets before it is no convergence.
constexpr int MAX_CONFIRMATIONS = 3;

// The bounds the check keeps parameter p to: the limits in force, and 0
// below a rate.
void checkRange(const SimplexRun& run, int p, double& lo, double& hi) {
    lo = -HUGE_VAL;
    hi = HUGE_VAL;
    double a = 0.0, b = 0.0;
    if (run.problem.limitsInForce && run.range(p, a, b)) {
        lo = a;
        hi = b;
    }
    if (run.problem.positive) lo = std::max(lo, 0.0);
}

// The independent check of the minimum claimed at column b (engine/
// minimum_check.h), each point it tries scored in the trial column. The
// starting simplex gives each parameter a size for its finite-difference
// step where its value is 0.
MinimumCheckResult checkClaimAt(SimplexRun& run, int b, int steps) {
    const SimplexProblem& f = run.problem;
    SimplexState& s = run.s;
    const int nvar = s.nvar;
    MinimumCheckProblem problem;
    problem.parameters = nvar;
    problem.leastSquares = static_cast<bool>(f.residuals);
    problem.precision = f.precision;
    problem.tolerance = f.tolerance;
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
        checkRange(run, p, problem.lower[p - 1], problem.upper[p - 1]);
        problem.held[p - 1] = run.fixed(p);
        problem.scale[p - 1] = !f.scale.empty() && f.scale[p - 1];
        problem.typical[p - 1] = std::max(run.startSize[p], static_cast<double>(std::fabs(f.steps[p - 1])));
        x0[p - 1] = s.vertex(p, b);
    }
    const int trial = s.ndim + 1;
    problem.evaluate = [&](std::vector<double>& x, std::vector<double>* r, std::vector<double>* model) {
        for (int p = 1; p <= nvar; p++) s.vertex(p, trial) = x[p - 1];
        run.evaluate(trial);
        // the objective may have moved a parameter
        for (int p = 1; p <= nvar; p++) x[p - 1] = s.vertex(p, trial);
        const double value = s.vertex(0, trial);
        if (!(value < CAPPEDOBJECTIVE)) return HUGE_VAL;
        if (r && model && f.residuals) f.residuals(*r, *model);
        return value;
    };
    problem.stop = [&] { return f.stop && f.stop(s); };
    return checkMinimum(problem, x0, s.vertex(0, b));
}

// Every vertex at column b's point: the simplex a checked minimum ends with,
// so that a read-out from any vertex, or from their mean, takes it.
void collapseOnto(SimplexRun& run, int b) {
    SimplexState& s = run.s;
    for (int v = 0; v < s.ndim; v++) {
        if (v == b) continue;
        for (int p = 0; p <= s.nvar; p++) s.vertex(p, v) = s.vertex(p, b);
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
int polishSteps(const SimplexRun& run) {
    return std::max(POLISH_STEPS, (run.limit - run.s.numeval) / (run.s.nvar + 2));
}

bool checkClaim(SimplexRun& run, int b, int steps) {
    const MinimumCheckResult c = checkClaimAt(run, b, steps);
    SimplexState& s = run.s;
    SimplexResult& found = run.found;
    s.numeval += c.evaluations;
    found.checkEvaluations += c.evaluations;
    if (c.unchecked) {
        run.uncheckable = true;
        return false;
    }
    found.minimumChecked = false;
    found.undetermined.clear();
    found.bound.clear();
    found.idle.clear();
    s.converged = false;
    if (c.stopped) {
        run.stopped = true;
        return false;
    }
    if (c.moved) {
        for (int p = 1; p <= s.nvar; p++) {
            s.vertex(p, s.ndim) += c.x[p - 1] - s.vertex(p, b);
            s.vertex(p, b) = c.x[p - 1];
        }
        s.vertex(0, b) = c.objective;
        run.noteAdmissible(b);
    }
    // The run ends at the point the check ended at, whichever vertex or mean
    // of vertices the fit reads out.
    collapseOnto(run, b);
    run.ranOut = !c.holds;
    if (!c.holds) return false;
    found.minimumChecked = true;
    found.undetermined = c.undetermined;
    found.bound = c.bound;
    found.idle = c.idle;
    s.converged = found.undetermined.empty();
    return true;
}

// The evaluation limit reached with column b best: a search stopped next to
// a minimum is taken there by the check, which runs with a small budget of
// its own (its evaluations counted), and the run ends at the point it
// reaches: converged where it holds with every parameter determined, else
// not. A point that cannot be trusted is not checked.
bool checkAtLimit(SimplexRun& run, int b) {
    if (!run.problem.checksClaims() || run.uncheckable) return false;
    if (!(run.s.vertex(0, b) < CAPPEDOBJECTIVE) || (run.problem.limitsInForce && !run.admissible(b))) return false;
    checkClaim(run, b, LIMIT_POLISH_STEPS);
    return !run.uncheckable;
}

bool looksDegenerate(const SimplexRun& run, int b) {
    const SimplexResult& found = run.found;
    return (found.minimumChecked && !found.undetermined.empty()) || run.undetermined(b);
}

// Without a check of the fit: a fresh simplex of the full starting size,
// started at the claimed point, must fail to improve on it by more than the
// tolerance. The start simplex is such a simplex around vertex 0: a run that
// claims a minimum no better than where it started (a caller's next run from
// the last result) confirms it at once. Each confirming simplex gets an
// evaluation budget of its own; one that uses it up without improving on its
// start confirms that start, and a claim that still moves after the last one
// is no convergence.
bool standsConfirmation(const SimplexRun& run, int b) {
    return (!run.problem.checksClaims() || run.uncheckable) &&
           simplexSpread(run.confirmedFrom.objective, run.s.vertex(0, b), run.problem.floor) <= run.problem.tolerance;
}

namespace {

// Without a check: a fresh simplex at column b, when the claim needs one and
// confirmations are left; otherwise the claim stands (converged) or not.
// True when the search goes on.
bool confirmAgain(SimplexRun& run, int b) {
    if (standsConfirmation(run, b) || !run.problem.checkClaims) {
        run.s.converged = true;
        return false;
    }
    if (run.confirmations >= MAX_CONFIRMATIONS) return false;
    run.confirmations++;
    run.takePoint(run.confirmedFrom, b);
    goOnFrom(run, run.confirmedFrom);
    return true;
}

}  // namespace

// A spread below the tolerance is also what a simplex shows that has stalled
// away from the minimum: flattened along a valley, or where the objective
// hardly depends on a parameter. A claimed minimum therefore stands only
// once a second method confirms it.
bool confirmClaim(SimplexRun& run, int b) {
    if (!run.problem.checksClaims() || run.uncheckable) return confirmAgain(run, b);
    checkClaim(run, b, polishSteps(run));
    // Residuals too many for the check: the fresh simplex instead.
    if (run.uncheckable) return confirmAgain(run, b);
    return false;
}

}  // namespace ivale
