// The program's one downhill-simplex search (see simplex_search.h): the loop
// of passes and its steps; its policies are in the files simplex_run.h
// names.
#include "engine/simplex_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/simplex_run.h"

namespace ivale {

double simplexSpread(double fw, double fb, double floor) {
    const double denominator = std::fabs(fw) + std::fabs(fb) + std::max(floor, std::numeric_limits<double>::min());
    return 2.0 * std::fabs(fw - fb) / denominator;
}

bool onRangeLimit(double x, double limit, bool upper) {
    return (upper ? x >= limit : x <= limit) || std::fabs(x - limit) <= 1e-12 * std::fabs(limit);
}

std::vector<double> SimplexResult::mean() const {
    std::vector<double> m(point.size(), 0.0);
    if (vertices.empty()) return m;
    for (std::size_t p = 0; p < m.size(); ++p) {
        double sum = 0.0;
        for (const std::vector<double>& v : vertices) sum += v[p];
        m[p] = sum / static_cast<double>(vertices.size());
    }
    return m;
}

SimplexRun::SimplexRun(const SimplexProblem& p, int parameters) : problem(p) {
    s.nvar = parameters;
    s.ndim = parameters + 1;
    s.cells.assign(static_cast<std::size_t>(s.ndim + 2) * (s.nvar + 1), 0.0);
    startSize.assign(s.nvar + 1, 0.0);
    lower.assign(s.nvar + 1, 0.0);
    upper.assign(s.nvar + 1, 0.0);
    ranged.assign(s.nvar + 1, 0);
    const bool limits = p.lower.size() >= static_cast<std::size_t>(parameters) &&
                        p.upper.size() >= static_cast<std::size_t>(parameters);
    for (int q = 1; q <= s.nvar && limits; q++) {
        lower[q] = p.lower[q - 1];
        upper[q] = p.upper[q - 1];
        ranged[q] = lower[q] < upper[q];
    }
}

void SimplexRun::evaluate(int column) {
    if (!ending && problem.skipEvaluation && problem.skipEvaluation(s)) {
        s.vertex(0, column) = HUGE_VAL;
        return;
    }
    keepWithinLimits(column);
    s.vertex(0, column) = problem.objective(s.point(column));
    if (problem.evaluated) problem.evaluated(s, column);
    noteAdmissible(column);
}

void SimplexRun::keepWithinLimits(int column) {
    if (!problem.limitsInForce) return;
    for (int p = 1; p <= s.nvar; p++)
        if (ranged[p] && !fixed(p)) s.vertex(p, column) = std::clamp(s.vertex(p, column), lower[p], upper[p]);
}

void SimplexRun::takePoint(SimplexPoint& point, int column) const {
    point.found = true;
    point.objective = s.vertex(0, column);
    point.x.assign(s.nvar + 1, 0.0);
    for (int p = 1; p <= s.nvar; p++) point.x[p] = s.vertex(p, column);
}

void SimplexRun::computeColumnSums() {
    for (int p = 1; p <= s.nvar; p++) {
        double sum = 0.0;
        for (int v = 0; v < s.ndim; v++) sum += s.vertex(p, v);
        s.vertex(p, s.ndim) = sum;
    }
}

void SimplexRun::noteAdmissible(int column) {
    if (!(s.vertex(0, column) < CAPPEDOBJECTIVE) || undetermined(column)) return;
    if (problem.limitsInForce && outsideLimits(column)) return;
    if (!bestDetermined.found || s.vertex(0, column) < bestDetermined.objective) takePoint(bestDetermined, column);
    if (!admissible(column)) return;
    if (!bestAdmissible.found || s.vertex(0, column) < bestAdmissible.objective) takePoint(bestAdmissible, column);
}

// Every vertex at the column's point: a simplex that can no longer move.
bool SimplexRun::collapsed(int column) const {
    for (int v = 0; v < s.ndim; v++)
        for (int p = 1; p <= s.nvar; p++) {
            const double x = s.vertex(p, v), b = s.vertex(p, column);
            if (std::fabs(x - b) > 1e-13 * std::max(std::fabs(b), 1e-300)) return false;
        }
    return true;
}

bool SimplexRun::untrusted(int column) const {
    return !(s.vertex(0, column) < CAPPEDOBJECTIVE) || collapsed(column) ||
           (problem.limitsInForce && outsideLimits(column));
}

int SimplexRun::firstLowestColumn() const {
    int b = 0;
    for (int v = 1; v < s.ndim; v++)
        if (s.vertex(0, v) < s.vertex(0, b)) b = v;
    return b;
}

void SimplexRun::nameBest(int b) {
    s.bestvertex = b;
    ++s.namings;
}

// ---------------------------------------------------------------- trial point
void refcon(SimplexRun& run, int column, float coefficient) {
    SimplexState& s = run.s;
    const int trial = s.ndim + 1;
    const double f1 = (1.0 - coefficient) / s.nvar;
    const double f2 = f1 - coefficient;
    for (int p = 1; p <= s.nvar; p++) {
        // A fixed parameter keeps its value.
        const double x = run.fixed(p) ? s.vertex(p, column) : s.vertex(p, s.ndim) * f1 - s.vertex(p, column) * f2;
        s.vertex(p, trial) = run.fixed(p) ? x : run.positiveRate(x);
    }
    run.evaluate(trial);
    if (s.vertex(0, trial) < s.vertex(0, column)) {
        for (int p = 1; p <= s.nvar; p++) {
            s.vertex(p, s.ndim) += s.vertex(p, trial) - s.vertex(p, column);
            s.vertex(p, column) = s.vertex(p, trial);
        }
        s.vertex(0, column) = s.vertex(0, trial);
        s.numeval++;
    }
}

// ---------------------------------------------------------------- local search
void localsearch(SimplexRun& run, int column, int p, float factor) {
    SimplexState& s = run.s;
    if (run.fixed(p)) return;   // nothing to probe
    const double h = static_cast<double>(factor) * factor * run.problem.steps[p - 1] / (s.numeval != 0 ? s.numeval : 1);
    const double oldValue = s.vertex(p, column);
    const double oldObjective = s.vertex(0, column);
    s.vertex(p, column) = run.positiveRate(oldValue + h);
    run.evaluate(column);
    if (s.vertex(0, column) > oldObjective) {
        s.vertex(p, column) = run.positiveRate(oldValue - h);
        run.evaluate(column);
        if (s.vertex(0, column) > oldObjective) {
            s.vertex(p, column) = oldValue;
            s.vertex(0, column) = oldObjective;
        }
    }
    s.vertex(p, s.ndim) += s.vertex(p, column) - oldValue;
    if (run.problem.localSearchCounts) s.numeval++;
}

// ---------------------------------------------------------------- search
namespace {

// Convergence claimed at column b: true when the search ends here. A claim
// where the fit's own measure finds a parameter undetermined first leaves
// that point, or starts again from the best determined one; a point that
// can be trusted is confirmed (then, where it looks degenerate, left once,
// and where a parameter lies on a limit, gone on from the fit's other
// starts); one that cannot starts again, and a finite point outside
// limits that are not in force is a minimum the fit was allowed to reach,
// while a capped or penalised one is not converged.
bool acceptConvergence(SimplexRun& run, int b) {
    auto checkedEnd = [&] {
        if (confirmClaim(run, b)) return false;
        if (run.stopped) return true;
        if (looksDegenerate(run, b) && leaveDegenerate(run, b)) return false;
        return !tryOtherStart(run, b);
    };
    if (run.undetermined(b) && (leaveDegenerate(run, b) || startFromDetermined(run, b))) return false;
    if (!run.untrusted(b) && !run.outsideLimits(b)) return checkedEnd();
    if (startAgain(run, b)) return false;
    if (run.s.vertex(0, b) < CAPPEDOBJECTIVE && (!run.problem.limitsInForce || run.admissible(b))) return checkedEnd();
    return true;
}

// The evaluation limit reached with column b best: true when the search
// ends there (the check at the limit, where it runs, may instead leave a
// degenerate-looking point, or an end on a limit that the check or a
// confirmation settled as a minimum go on from the fit's other starts, and
// the search goes on). An end that merely ran out of evaluations is no
// minimum to compare other starts with: it ends the search, which so stays
// within the evaluations the user gave it.
bool endAtLimit(SimplexRun& run, int b) {
    run.endedAtLimit = true;
    if (run.confirmations > 0 && standsConfirmation(run, b)) run.s.converged = true;
    const bool checked = checkAtLimit(run, b);
    if (run.stopped) return true;
    const bool minimum = run.found.minimumChecked || run.s.converged;
    if ((checked && looksDegenerate(run, b) && leaveDegenerate(run, b)) || (minimum && tryOtherStart(run, b))) {
        run.endedAtLimit = false;
        return false;
    }
    run.limitChecked = checked;
    return true;
}

// Reflection, then expansion or contraction and shrink; false when a stop
// came after a step.
bool moveWorst(SimplexRun& run, int previousBest, int nextWorst) {
    SimplexState& s = run.s;
    const int worst = run.worst, best = run.best;
    refcon(run, worst, -1.0f);
    if (run.stopAfterStep()) return false;
    const double trialObjective = s.vertex(0, s.ndim + 1);
    if (trialObjective <= s.vertex(0, best)) {
        refcon(run, worst, 2.0f);
    } else if (trialObjective >= s.vertex(0, nextWorst)) {
        const double kept = s.vertex(0, worst);
        refcon(run, worst, 0.5f);
        if (best != previousBest) localsearch(run, best, s.nvar, 0.55f);
        if (run.stopAfterStep()) return false;
        if (s.vertex(0, s.ndim + 1) >= kept) {
            for (int v = 0; v < s.ndim; v++) {
                if (v != best)
                    for (int p = 1; p <= s.nvar; p++)
                        if (!run.fixed(p)) s.vertex(p, v) = 0.5 * (s.vertex(p, v) + s.vertex(p, best));
            }
            for (int v = 0; v < s.ndim; v++) {
                if (v != best) run.evaluate(v);
                s.numeval++;
            }
        }
        run.computeColumnSums();
    }
    return true;
}

// The passes of the search until it ends (run.stopped when a stop ended it).
void searchPasses(SimplexRun& run) {
    const SimplexProblem& f = run.problem;
    SimplexState& s = run.s;
    for (bool done = false; !done;) {
        // A long fit keeps the window live; a stop ends it as the evaluation
        // limit does, with the best point found so far.
        if (f.stop && f.stop(s)) {
            run.stopped = true;
            return;
        }
        if (f.pass) f.pass(s);
        const int previousBest = run.best;
        for (int v = 0; v < s.ndim; v++) {
            if (s.vertex(0, v) > s.vertex(0, run.worst)) run.worst = v;
            if (s.vertex(0, v) < s.vertex(0, run.best)) run.best = v;
        }
        const int best = run.best, worst = run.worst;
        run.nameBest(best);
        int nextWorst = best;
        for (int v = 0; v < s.ndim; v++)
            if (v != worst && s.vertex(0, v) > s.vertex(0, nextWorst)) nextWorst = v;

        s.fracresidual = simplexSpread(s.vertex(0, worst), s.vertex(0, best), f.floor);
        bool claim = false;
        if (s.fracresidual == 0.0) {
            claim = true;
        } else if (s.fracresidual < f.tolerance) {
            for (int p = 1; p < s.nvar; p++) localsearch(run, best, p, 2.0f);
            s.fracresidual = simplexSpread(s.vertex(0, worst), s.vertex(0, best), f.floor);
            claim = s.fracresidual < f.tolerance;
        }
        if (claim) {
            done = acceptConvergence(run, best);
            if (run.stopped) return;
            if (!done) continue;   // a fresh simplex: the next pass looks at it
            if (f.checksClaims() && !run.uncheckable) return;   // the check's point stands as it is
        }
        if (s.numeval > run.limit) {
            done = endAtLimit(run, best);
            if (run.stopped || (done && run.limitChecked)) return;   // the check's point stands as it is
            if (!done) continue;
        }
        if (!moveWorst(run, previousBest, nextWorst)) {
            run.stopped = true;
            return;
        }
        if (f.passDone) f.passDone(s);
    }
}

}  // namespace

namespace {

// The floor a problem that sets none takes: `tolerance` times the lowest
// finite objective of the start simplex (0 where it has none).
double startFloor(const SimplexProblem& problem, const SimplexStart& start) {
    double lowest = HUGE_VAL;
    for (double f : start.objectives)
        if (std::isfinite(f) && f < MAXOBJECTIVE) lowest = std::min(lowest, std::fabs(f));
    return std::isfinite(lowest) ? problem.tolerance * lowest : 0.0;
}

SimplexResult search(const SimplexProblem& problem, const SimplexStart& start);

}  // namespace

SimplexResult simplexSearch(const SimplexProblem& problem, const SimplexStart& start) {
    if (problem.floor >= 0.0) return search(problem, start);
    SimplexProblem withFloor = problem;
    withFloor.floor = startFloor(problem, start);
    return search(withFloor, start);
}

namespace {

SimplexResult search(const SimplexProblem& problem, const SimplexStart& start) {
    const int n = std::clamp(static_cast<int>(start.points.empty() ? 0 : start.points[0].size()), 0, MAXFITVARS);
    SimplexRun run(problem, n);
    SimplexState& s = run.s;
    for (int v = 0; v < s.ndim && v < static_cast<int>(start.points.size()); v++) {
        s.vertex(0, v) = v < static_cast<int>(start.objectives.size()) ? start.objectives[v] : CAPPEDOBJECTIVE;
        for (int p = 1; p <= n; p++) s.vertex(p, v) = start.points[v][p - 1];
    }
    // A start point outside the limits in force is moved onto them and
    // scored there.
    for (int v = 0; v < s.ndim && problem.limitsInForce; v++) {
        if (!run.outsideLimits(v)) continue;
        run.ending = true;   // scored whatever a stop says: the start must hold scores
        run.evaluate(v);
        run.ending = false;
    }
    s.numeval = 1;
    s.converged = false;
    s.bestvertex = run.firstLowestColumn();
    run.limit = problem.iterations;
    run.computeColumnSums();
    for (int v = 0; v < s.ndim; v++) run.noteAdmissible(v);
    measureStartSize(run);
    run.takePoint(run.confirmedFrom, 0);
    run.startPoint = run.confirmedFrom.x;

    if (n > 0) searchPasses(run);

    run.ending = true;
    settleEnd(run);
    SimplexResult& r = run.found;
    r.best = s.bestvertex;
    r.point.assign(s.point(r.best).begin(), s.point(r.best).end());
    r.objective = s.vertex(0, r.best);
    r.vertices.clear();
    r.objectives.clear();
    for (int v = 0; v < s.ndim; v++) {
        r.vertices.emplace_back(s.point(v).begin(), s.point(v).end());
        r.objectives.push_back(s.vertex(0, v));
    }
    r.evaluations = s.numeval;
    r.fracresidual = s.fracresidual;
    r.floor = problem.floor;
    r.lowestSeen = run.bestAdmissible.found ? run.bestAdmissible.objective : HUGE_VAL;
    return r;
}

}  // namespace

void report(const SimplexResult& result) {
    const int ndim = static_cast<int>(result.vertices.size());
    const int nvar = static_cast<int>(result.point.size());
    auto printColumns = [&](int from, int to) {
        for (int p = 1; p <= nvar; p++) {
            for (int v = from; v <= to && v < ndim; v++) std::printf("v[%d,%d]=%.3e ", p, v, result.vertices[v][p - 1]);
            std::printf("\n");
        }
        for (int v = from; v <= to && v < ndim; v++) std::printf("v[x,%d] ss= %.5e ", v, result.objectives[v]);
        std::printf("\n");
    };
    printColumns(0, 3);
    if (ndim > 4) printColumns(4, ndim - 1);
    for (int p = 1; p <= nvar; p++) {
        double sum = 0.0;
        for (int v = 0; v < ndim; v++) sum += result.vertices[v][p - 1];
        std::printf("v[%d,sum]=%.3e", p, sum);
    }
    std::printf("\n");
}

}  // namespace ivale
