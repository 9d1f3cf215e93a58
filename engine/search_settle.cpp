// The end of a search: the point it ends at, and why it ended.
#include "engine/simplex_run.h"

namespace ivale {

namespace {

// An earlier claim that lies below where the search ended is kept (with a
// check of the fit, only below beyond the tolerance); where the search went
// on from the other starts of an end on a limit, that end is kept unless
// they led lower beyond the tolerance. A claim kept over the
// end the search went on to is checked where it stands; one outside the
// limits in force is a penalised point, never converged, and nothing the
// check found elsewhere holds for it.
void keepEarlierClaim(SimplexRun& run) {
    const SimplexProblem& f = run.problem;
    SimplexState& s = run.s;
    const SimplexPoint& claimed = run.claimed;
    const int b = s.bestvertex;
    if (!claimed.found) return;
    const bool apart = simplexSpread(claimed.objective, s.vertex(0, b), f.floor) > f.tolerance;
    if (run.othersListed) {
        // The other starts of an end on a limit replace it only where they
        // lead lower by more than the tolerance.
        if (apart && s.vertex(0, b) < claimed.objective) return;
    } else {
        if (!(claimed.objective < s.vertex(0, b))) return;
        if (f.checksClaims() && !apart) return;
    }
    for (int p = 1; p <= s.nvar; p++) {
        s.vertex(p, s.ndim) += claimed.x[p] - s.vertex(p, b);
        s.vertex(p, b) = claimed.x[p];
    }
    s.vertex(0, b) = claimed.objective;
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
SearchEnd whyItEnded(const SimplexRun& run, int best, bool degenerate, bool leftLower) {
    if (run.stopped) return SearchEnd::Stopped;
    if (run.s.converged) return run.limitChecked ? SearchEnd::ConvergedAtLimit : SearchEnd::Converged;
    if (degenerate) return leftLower ? SearchEnd::NoMinimum : SearchEnd::Undetermined;
    if (run.endedAtLimit || (run.ranOut && run.s.numeval > run.limit)) return SearchEnd::EvaluationLimit;
    if (!(run.s.vertex(0, best) < CAPPEDOBJECTIVE)) return SearchEnd::Unscored;
    if (run.problem.limitsInForce && run.outsideLimits(best)) return SearchEnd::OutsideLimits;
    return SearchEnd::NoMinimum;
}

}  // namespace

void settleEnd(SimplexRun& run) {
    SimplexState& s = run.s;
    run.nameBest(run.firstLowestColumn());
    keepEarlierClaim(run);
    const SimplexProblem& f = run.problem;
    const int b = s.bestvertex;
    // A point the fit's own measure finds undetermined is no minimum the fit
    // can report, whatever the check found there.
    const bool degenerate = looksDegenerate(run, b);
    if (degenerate) s.converged = false;
    // Below a point that looked degenerate by more than the tolerance and
    // the residual variance: that point was no minimum, and an end that
    // looks degenerate again has not reached one.
    const double fall = run.degenerate.objective - s.vertex(0, b);
    const double variance = f.points > s.nvar ? run.degenerate.objective / (f.points - s.nvar) : 0.0;
    const bool leftLower = run.left && fall > variance &&
                           simplexSpread(run.degenerate.objective, s.vertex(0, b), f.floor) > f.tolerance;
    run.found.end = whyItEnded(run, b, degenerate, leftLower);
}

}  // namespace ivale
