// The end of a search: the point it ends at, and why it ended.
#include "analysis/search_run.h"
#include "analysis/simplex.h"
#include "analysis/simplex_search.h"

namespace ivale {

namespace {

// An earlier claim that lies below where the search ended is kept (with a
// check of the fit, only below beyond the tolerance). A claim kept over the
// end the search went on to is checked where it stands; one outside the
// limits in force is a penalised point, never converged, and nothing the
// check found elsewhere holds for it.
void keepEarlierClaim(SearchRun& run) {
    const FitProblem& f = run.problem;
    const SearchPoint& claimed = run.claimed;
    const int b = bestvertex;
    if (!(claimed.found && claimed.objective < vertex[0][b])) return;
    if (f.checksClaims() && !(simplexSpread(claimed.objective, vertex[0][b], f.floor) > fractolerance)) return;
    for (int p = 1; p <= nvar; p++) {
        vertex[p][ndim] += claimed.x[p] - vertex[p][b];
        vertex[p][b] = claimed.x[p];
    }
    vertex[0][b] = claimed.objective;
    if (f.checksClaims() && !run.uncheckable && !run.stopped) {
        if (f.limitsInForce && run.outsideLimits(b)) {
            forgetCheck(run);
        } else {
            checkClaim(run, b, polishSteps(run));
        }
    }
    run.endedAtLimit = run.limitChecked = false;
}

// Why the search ended at column `best`, the first reason that holds: a
// stop; a confirmed minimum (at the evaluation limit when the check there
// reached it); a point that looks degenerate (undetermined, or no minimum
// when it lies above a lower point the start that left it found); the
// evaluations used up (a polish still descending when it ran out of steps
// was given what the run had left: the limit, where that used up the
// evaluations); a point without an objective or outside the limits in
// force; otherwise a search that ended short of a minimum.
SearchEnd whyItEnded(const SearchRun& run, int best, bool degenerate, bool leftLower) {
    if (run.stopped) return SearchEnd::Stopped;
    if (CONVERGE) return run.limitChecked ? SearchEnd::ConvergedAtLimit : SearchEnd::Converged;
    if (degenerate) return leftLower ? SearchEnd::NoMinimum : SearchEnd::Undetermined;
    if (run.endedAtLimit || (run.ranOut && numeval > run.limit)) return SearchEnd::EvaluationLimit;
    if (!(vertex[0][best] < CAPPEDOBJECTIVE)) return SearchEnd::Unscored;
    if (run.problem.limitsInForce && run.outsideLimits(best)) return SearchEnd::OutsideLimits;
    return SearchEnd::NoMinimum;
}

}  // namespace

void settleEnd(SearchRun& run) {
    bestvertex = firstLowestColumn();
    keepEarlierClaim(run);
    const FitProblem& f = run.problem;
    // A point the fit's own measure finds undetermined is no minimum the fit
    // can report, whatever the check found there.
    const bool degenerate = looksDegenerate(run, bestvertex);
    if (degenerate) CONVERGE = 0;
    // Below a point that looked degenerate by more than the tolerance and
    // the residual variance: that point was no minimum, and an end that
    // looks degenerate again has not reached one.
    const double fall = run.degenerate.objective - vertex[0][bestvertex];
    const double variance = f.points > nvar ? run.degenerate.objective / (f.points - nvar) : 0.0;
    const bool leftLower = run.left && fall > variance &&
                           simplexSpread(run.degenerate.objective, vertex[0][bestvertex], f.floor) > fractolerance;
    run.problem.outcome.end = whyItEnded(run, bestvertex, degenerate, leftLower);
}

}  // namespace ivale
