// The confirmation of a claimed minimum: by the fit's check where it has
// one, by a fresh simplex where it has none.
#include "analysis/search_run.h"
#include "analysis/simplex.h"

namespace ivale {

namespace {
// Fresh simplexes at most that a claim gets before it is no convergence.
constexpr int MAX_CONFIRMATIONS = 3;
}  // namespace

// Without a check of the fit: a fresh simplex of the full starting size,
// started at the claimed point, must fail to improve on it by more than the
// tolerance. The start simplex is such a simplex around vertex 0: a run that
// claims a minimum no better than where it started (a caller's next run from
// the last result) confirms it at once. Each confirming simplex gets an
// evaluation budget of its own; one that uses it up without improving on its
// start confirms that start, and a claim that still moves after the last one
// is no convergence.
bool standsConfirmation(const SearchRun& run, int b) {
    return (!run.problem.checksClaims() || run.uncheckable) &&
           simplexSpread(run.confirmedFrom.objective, vertex[0][b], run.problem.floor) <= fractolerance;
}

bool confirmAgain(SearchRun& run, int b) {
    if (standsConfirmation(run, b) || !run.problem.checkClaims) {
        CONVERGE = 1;
        return false;
    }
    if (run.confirmations >= MAX_CONFIRMATIONS) return false;
    run.confirmations++;
    takePoint(run.confirmedFrom, b);
    goOnFrom(run, run.confirmedFrom);
    return true;
}

// A spread below the tolerance is also what a simplex shows that has stalled
// away from the minimum: flattened along a valley, or where the objective
// hardly depends on a parameter. A claimed minimum therefore stands only
// once a second method confirms it.
bool confirmClaim(SearchRun& run, int b) {
    if (!run.problem.checksClaims() || run.uncheckable) return confirmAgain(run, b);
    checkClaim(run, b, polishSteps(run));
    // Residuals too many for the check: the fresh simplex instead.
    if (run.uncheckable) return confirmAgain(run, b);
    return false;
}

}  // namespace ivale
