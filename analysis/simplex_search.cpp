// The one downhill-simplex search of the program (see simplex_search.h): the
// loop of passes; its policies are in the files search_run.h names.
#include "analysis/simplex_search.h"

#include <algorithm>
#include <cmath>

#include "analysis/search_run.h"
#include "analysis/simplex.h"
#include "engine/run_progress.h"

namespace ivale {

namespace {

// Set while the engine's own search runs. A likelihood over many dwell times
// takes a while: a stop seen before an evaluation there skips it, and the
// point scores nothing, so that it is never taken for a better one.
bool searching = false;

// The run in progress; its evaluations are weighed as restart points.
SearchRun* active = nullptr;

// The problem of the search that ended last.
FitProblem last;

// Every vertex at the best column's point: a simplex that can no longer move.
bool collapsed(int best) {
    for (int v = 0; v < ndim; v++)
        for (int p = 1; p <= nvar; p++) {
            const double x = vertex[p][v], b = vertex[p][best];
            if (std::fabs(x - b) > 1e-13 * std::max(std::fabs(b), 1e-300)) return false;
        }
    return true;
}

void evaluate(int column) {
    if (active)
        active->evaluate(column);
    else
        evaluateColumn(column);
}

double positiveRate(double x) { return active ? active->positiveRate(x) : x; }

}  // namespace

void takePoint(SearchPoint& point, int column) {
    point.found = true;
    point.objective = vertex[0][column];
    for (int p = 1; p <= nvar; p++) point.x[p] = vertex[p][column];
}

SearchRun* activeRun() { return active; }

void SearchRun::evaluate(int column) {
    problem.evaluate(column);
    noteAdmissible(column);
}

void SearchRun::computeColumnSums() {
    for (int p = 1; p <= nvar; p++) {
        double sum = 0.0;
        for (int v = 0; v < ndim; v++) sum += vertex[p][v];
        vertex[p][ndim] = sum;
    }
}

// A row whose minimum is not below its maximum gives no range.
bool SearchRun::outsideLimits(int column) const {
    for (int p = 1; p <= nvar; p++) {
        double lo = 0.0, hi = 0.0;
        const double x = vertex[p][column];
        if (limitRange(problem, p, lo, hi) && (x < lo || x > hi)) return true;
    }
    return false;
}

bool SearchRun::admissible(int column) const {
    return vertex[0][column] < CAPPEDOBJECTIVE && !outsideLimits(column);
}

bool SearchRun::undetermined(int column) const {
    return problem.undetermined && problem.undetermined(column) != 0;
}

void SearchRun::noteAdmissible(int column) {
    if (!(vertex[0][column] < CAPPEDOBJECTIVE) || undetermined(column)) return;
    if (problem.limitsInForce && outsideLimits(column)) return;
    if (!bestDetermined.found || vertex[0][column] < bestDetermined.objective) takePoint(bestDetermined, column);
    if (!admissible(column)) return;
    if (!bestAdmissible.found || vertex[0][column] < bestAdmissible.objective) takePoint(bestAdmissible, column);
}

bool SearchRun::untrusted(int column) const {
    return !(vertex[0][column] < CAPPEDOBJECTIVE) || collapsed(column) ||
           (problem.limitsInForce && outsideLimits(column));
}

double SearchRun::positiveRate(double x) const { return (problem.positive && x < 0.0) ? std::fabs(x) / 10.0 : x; }

const FitProblem& lastFitProblem() { return last; }
void forgetLastFit() { last.outcome = FitOutcome{}; }

void evaluateColumn(int column) {
    if (searching && runProgressTick(static_cast<double>(numeval) / std::max(1, numiterations))) {
        vertex[0][column] = HUGE_VAL;
        return;
    }
    sumofsquares(column);
}

int firstLowestColumn() {
    int best = 0;
    for (int v = 1; v < ndim; v++)
        if (vertex[0][v] < vertex[0][best]) best = v;
    return best;
}

// ---------------------------------------------------------------- trial point
void refcon(int column, float coefficient) {
    const int trial = ndim + 1;
    const double f1 = (1.0 - coefficient) / nvar;
    const double f2 = f1 - coefficient;
    for (int p = 1; p <= nvar; p++) {
        double x = vertex[p][ndim] * f1 - vertex[p][column] * f2;
        vertex[p][trial] = positiveRate(x);
    }
    evaluate(trial);
    if (vertex[0][trial] < vertex[0][column]) {
        for (int p = 1; p <= nvar; p++) {
            vertex[p][ndim] += vertex[p][trial] - vertex[p][column];
            vertex[p][column] = vertex[p][trial];
        }
        vertex[0][column] = vertex[0][trial];
        numeval++;
    }
}

// ---------------------------------------------------------------- local search
void localsearch(int column, int p, float factor) {
    const double h = static_cast<double>(factor) * factor * step[p] / (numeval != 0 ? numeval : 1);
    const double oldValue = vertex[p][column];
    const double oldObjective = vertex[0][column];
    vertex[p][column] = positiveRate(oldValue + h);
    evaluate(column);
    if (vertex[0][column] > oldObjective) {
        vertex[p][column] = positiveRate(oldValue - h);
        evaluate(column);
        if (vertex[0][column] > oldObjective) {
            vertex[p][column] = oldValue;
            vertex[0][column] = oldObjective;
        }
    }
    vertex[p][ndim] += vertex[p][column] - oldValue;
    if (active && active->problem.localSearchCounts) numeval++;
}

// ---------------------------------------------------------------- search
namespace {

// Convergence claimed at column b: true when the search ends here. A claim
// where the fit's own measure finds a parameter undetermined first leaves
// that point, or starts again from the best determined one; a point that
// can be trusted is confirmed (then, where it looks degenerate, left once,
// and where a limit holds a row, tried once in the other order of its
// components);
// one that cannot starts again, and a finite point outside limits that are
// not in force is a minimum the fit was allowed to reach, while a capped or
// penalised one is not converged.
bool acceptConvergence(SearchRun& run, int b) {
    auto checkedEnd = [&] {
        if (confirmClaim(run, b)) return false;
        if (run.stopped) return true;
        if (looksDegenerate(run, b) && leaveDegenerate(run, b)) return false;
        return !tryOtherOrder(run, b);
    };
    if (run.undetermined(b) && (leaveDegenerate(run, b) || startFromDetermined(run, b))) return false;
    if (!run.untrusted(b) && !run.outsideLimits(b)) return checkedEnd();
    if (startAgain(run, b)) return false;
    if (vertex[0][b] < CAPPEDOBJECTIVE && (!run.problem.limitsInForce || run.admissible(b))) return checkedEnd();
    return true;
}

// The evaluation limit reached with column b best: true when the search
// ends there (the check at the limit, where it runs, may instead leave a
// degenerate-looking point, and the search goes on).
bool endAtLimit(SearchRun& run, int b) {
    run.endedAtLimit = true;
    if (run.confirmations > 0 && standsConfirmation(run, b)) CONVERGE = 1;
    if (!checkAtLimit(run, b)) return true;
    if (run.stopped) return true;
    if (looksDegenerate(run, b) && leaveDegenerate(run, b)) {
        run.endedAtLimit = false;
        return false;
    }
    run.limitChecked = true;
    return true;
}

// Reflection, then expansion or contraction and shrink; false when a stop
// came after a step.
bool moveWorst(SearchRun& run, int previousBest, int nextWorst) {
    const FitProblem& f = run.problem;
    auto stoppedAfterStep = [&] { return f.stopAfterStep && f.stopAfterStep(); };
    const int worst = run.worst, best = run.best;
    refcon(worst, -1.0f);
    if (stoppedAfterStep()) return false;
    const double trialObjective = vertex[0][ndim + 1];
    if (trialObjective <= vertex[0][best]) {
        refcon(worst, 2.0f);
    } else if (trialObjective >= vertex[0][nextWorst]) {
        const double kept = vertex[0][worst];
        refcon(worst, 0.5f);
        if (best != previousBest) localsearch(best, nvar, 0.55f);
        if (stoppedAfterStep()) return false;
        if (vertex[0][ndim + 1] >= kept) {
            for (int v = 0; v < ndim; v++) {
                if (v != best)
                    for (int p = 1; p <= nvar; p++) vertex[p][v] = 0.5 * (vertex[p][v] + vertex[p][best]);
            }
            for (int v = 0; v < ndim; v++) {
                if (v != best) evaluate(v);
                numeval++;
            }
        }
        run.computeColumnSums();
    }
    return true;
}

// The passes of the search until it ends (run.stopped when a stop ended it).
void searchPasses(SearchRun& run) {
    const FitProblem& f = run.problem;
    for (bool done = false; !done;) {
        // A long fit keeps the window live; a stop ends it as the evaluation
        // limit does, with the best point found so far.
        if (f.stop && f.stop()) {
            run.stopped = true;
            return;
        }
        if (f.pass) f.pass();
        const int previousBest = run.best;
        for (int v = 0; v < ndim; v++) {
            if (vertex[0][v] > vertex[0][run.worst]) run.worst = v;
            if (vertex[0][v] < vertex[0][run.best]) run.best = v;
        }
        const int best = run.best, worst = run.worst;
        bestvertex = best;
        int nextWorst = best;
        for (int v = 0; v < ndim; v++)
            if (v != worst && vertex[0][v] > vertex[0][nextWorst]) nextWorst = v;

        fracresidual = simplexSpread(vertex[0][worst], vertex[0][best], f.floor);
        bool claim = false;
        if (fracresidual == 0.0) {
            claim = true;
        } else if (fracresidual < fractolerance) {
            for (int p = 1; p < nvar; p++) localsearch(best, p, 2.0f);
            fracresidual = simplexSpread(vertex[0][worst], vertex[0][best], f.floor);
            claim = fracresidual < fractolerance;
        }
        if (claim) {
            done = acceptConvergence(run, best);
            if (run.stopped) return;
            if (!done) continue;   // a fresh simplex: the next pass looks at it
            if (f.checksClaims() && !run.uncheckable) return;   // the check's point stands as it is
        }
        if (numeval > run.limit) {
            done = endAtLimit(run, best);
            if (run.stopped || (done && run.limitChecked)) return;   // the check's point stands as it is
            if (!done) continue;
        }
        if (!moveWorst(run, previousBest, nextWorst)) {
            run.stopped = true;
            return;
        }
        if (f.passDone) f.passDone();
    }
}

}  // namespace

int simplexSearch(FitProblem& problem) {
    numeval = 1;
    CONVERGE = 0;
    problem.outcome = FitOutcome{};
    SearchRun run(problem);
    SearchRun* const outer = active;
    active = &run;
    searching = problem.evaluate == evaluateColumn;
    run.limit = problem.iterations;
    run.computeColumnSums();
    for (int v = 0; v < ndim; v++) run.noteAdmissible(v);
    measureStartSize(run);
    takePoint(run.confirmedFrom, 0);

    searchPasses(run);

    searching = false;
    settleEnd(run);
    active = outer;
    last = problem;
    problem.finish(bestvertex, run.stopped);
    return searchEndResult(problem.outcome.end);
}

}  // namespace ivale
