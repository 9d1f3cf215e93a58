// The search's restarts: a fresh simplex from a point it can trust.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "engine/simplex_run.h"

namespace ivale {

void measureStartSize(SimplexRun& run) {
    const SimplexState& s = run.s;
    for (int p = 1; p <= s.nvar; p++) {
        double size = 0.0;
        for (int v = 1; v < s.ndim; v++) size = std::max(size, std::fabs(s.vertex(p, v) - s.vertex(p, 0)));
        run.startSize[p] = std::isfinite(size) ? size : 0.0;
    }
}

namespace {

// Move of parameter p from x by about `delta` that stays inside its range
// (when it has one): away from the nearer end, at most as far as the
// farther end.
double stepWithinRange(const SimplexRun& run, int p, double x, double delta) {
    double lo = 0.0, hi = 0.0;
    if (!run.range(p, lo, hi)) return x + delta;
    if (x + delta <= hi) return x + delta;
    if (x - delta >= lo) return x - delta;
    return hi - x >= x - lo ? hi : lo;
}

// A fresh start simplex around `point`: vertex 0 the point itself, vertex v
// the point with parameter v moved by sizes[v] (without sizes, or where a size
// is 0: by 5 % of its value; a parameter at 0 by 5 % of its range, or by
// 0.00025 without one), towards the inside of its range when the move would
// leave it. Every vertex is evaluated.
void restartSimplex(SimplexRun& run, const SimplexPoint& point, const std::vector<double>* sizes) {
    SimplexState& s = run.s;
    for (int v = 0; v < s.ndim; v++) {
        for (int p = 1; p <= s.nvar; p++) s.vertex(p, v) = point.x[p];
        if (v == 0) continue;
        const int p = v;
        if (run.fixed(p)) continue;   // the vertex repeats the point: a fixed parameter is not moved
        const double x = point.x[p];
        double delta = sizes ? (*sizes)[p] : 0.0;
        if (delta == 0.0) delta = 0.05 * std::fabs(x);
        double lo = 0.0, hi = 0.0;
        if (delta == 0.0) delta = run.range(p, lo, hi) && std::isfinite(hi - lo) ? 0.05 * (hi - lo) : 0.00025;
        s.vertex(p, v) = stepWithinRange(run, p, x, delta);
    }
    for (int v = 0; v < s.ndim; v++) run.evaluate(v);
    run.computeColumnSums();
}

// The claim at column b is kept when it is the lowest the search went on
// from.
void keepClaim(SimplexRun& run, int b) {
    if (!run.claimed.found || run.s.vertex(0, b) < run.claimed.objective) run.takePoint(run.claimed, b);
}

}  // namespace

void forgetCheck(SimplexRun& run) {
    SimplexResult& found = run.found;
    found.minimumChecked = false;
    found.undetermined.clear();
    found.bound.clear();
    found.idle.clear();
    run.s.converged = false;
    run.ranOut = false;
}

void goOnFrom(SimplexRun& run, const SimplexPoint& point) {
    restartSimplex(run, point, &run.startSize);
    run.limit = run.s.numeval + run.problem.iterations;
    run.worst = run.best = 0;
}

// A spread that passes its test proves convergence only at a point that can
// be trusted. Not trusted: a capped or undefined objective, a simplex
// collapsed onto one point, or a point outside its limits (penalised while
// the limits are in force; with the limits off, often a search run off to
// where the objective no longer depends on a parameter). Such a simplex
// starts again, fresh, from the best admissible point seen: twice at most,
// and once for a point outside limits that are off. Where it ended is kept
// when the restarts do no better.
bool startAgain(SimplexRun& run, int b) {
    if (run.restarts >= (run.untrusted(b) ? 2 : 1)) return false;
    const bool fromHere = run.admissible(b);   // collapsed: start again where it stopped
    if (!fromHere && !run.bestAdmissible.found) return false;
    keepClaim(run, b);
    SimplexPoint from = run.bestAdmissible;
    if (fromHere) run.takePoint(from, b);
    run.restarts++;
    restartSimplex(run, from, nullptr);
    run.limit = run.s.numeval + run.problem.iterations;
    run.worst = run.best = 0;
    return true;
}

// A minimum claimed where a parameter has run beyond what the data determine
// (an exponential become a straight line) is a valley the search walked
// into: it starts again, once, with a fresh simplex of the full starting
// size from the best point seen whose parameters the data all determine. The
// lower of the two ends is kept; the fit's doubts name a parameter left
// beyond what the data determine.
bool startFromDetermined(SimplexRun& run, int b) {
    if (run.rescued || !run.undetermined(b) || !run.bestDetermined.found) return false;
    run.rescued = true;
    keepClaim(run, b);
    goOnFrom(run, run.bestDetermined);
    return true;
}

namespace {

// A start the problem gives from column b (leave), or none.
template <typename Start>
bool startFrom(const SimplexRun& run, int b, const Start& give, SimplexPoint& start) {
    start.x.assign(run.s.nvar + 1, 0.0);
    for (int p = 1; p <= run.s.nvar; p++) start.x[p] = run.s.vertex(p, b);
    if (!give(run.s.point(b), std::span<double>(start.x).subspan(1))) return false;
    start.found = true;
    return true;
}

}  // namespace

// A point that looks degenerate (the check holds there with parameters the
// fitted points do not determine, or the fit's own measure names one) may be
// no more than a valley the search walked into while the points determine a
// lower minimum elsewhere: before the fit calls it undetermined, it goes on,
// once, from the start the fit gives to leave it (time constants split
// apart or brought within the points), with a fresh simplex of the full
// starting size and an evaluation budget of its own. The lower of the two
// ends is kept.
bool leaveDegenerate(SimplexRun& run, int b) {
    if (run.left || !run.problem.leave) return false;
    SimplexPoint start;
    if (!startFrom(run, b, run.problem.leave, start)) return false;
    run.left = true;
    run.takePoint(run.degenerate, b);
    keepClaim(run, b);
    // What the check found belongs to the point left behind.
    forgetCheck(run);
    goOnFrom(run, start);
    return true;
}

namespace {

// Parameter p of x on a limit of its range (moved onto it by the search).
bool onLimitAt(const SimplexRun& run, int p, double x) {
    double lo = 0.0, hi = 0.0;
    if (run.fixed(p) || !run.range(p, lo, hi)) return false;
    return onRangeLimit(x, lo, false) || onRangeLimit(x, hi, true);
}

// The end at column b with every parameter on a limit pulled back into its
// range: to where the start had it, when that lies inside; otherwise a tenth
// of the way across the range (by ratio for a scale with positive limits).
std::vector<double> pulledInside(const SimplexRun& run, int b) {
    std::vector<double> x(run.s.point(b).begin(), run.s.point(b).end());
    for (int p = 1; p <= run.s.nvar; p++) {
        const double v = x[p - 1];
        if (!onLimitAt(run, p, v)) continue;
        double lo = 0.0, hi = 0.0;
        run.range(p, lo, hi);
        const double started = run.startPoint[p];
        if (started > lo && started < hi && !onLimitAt(run, p, started)) {
            x[p - 1] = started;
            continue;
        }
        const bool fromLower = std::fabs(v - lo) <= std::fabs(hi - v);
        const bool scale = !run.problem.scale.empty() && run.problem.scale[p - 1] && lo > 0.0 && std::isfinite(hi);
        if (scale)
            x[p - 1] = fromLower ? lo * std::pow(hi / lo, 0.1) : hi / std::pow(hi / lo, 0.1);
        else if (std::isfinite(hi - lo))
            x[p - 1] = fromLower ? lo + 0.1 * (hi - lo) : hi - 0.1 * (hi - lo);
    }
    return x;
}

}  // namespace

bool onLimit(const SimplexRun& run, int b) {
    if (!run.problem.limitsInForce) return false;
    // The check found a parameter held by a limit there: on it, or so near
    // it that the objective cannot tell them apart.
    if (run.found.minimumChecked && !run.found.bound.empty()) return true;
    for (int p = 1; p <= run.s.nvar; p++)
        if (onLimitAt(run, p, run.s.vertex(p, b))) return true;
    return false;
}

// An end on a limit in force is the minimum within the limits only where no
// other start leads lower: limits that bind one component and not another
// leave a search in the order its start gave, a start far from the data in
// a basin of its own, and a simplex pressed onto a limit can collapse there
// while the others make up for it. Where the search first claims a minimum
// on a limit (at the evaluation limit: only one the check or a confirmation
// settled there) it lists the fit's other starts and the end pulled back
// inside, and goes on from each in turn (whether or not the ends they lead
// to lie on a limit), with a fresh simplex of the full starting size and a
// budget of its own; the lowest end is kept. A start that is the end itself
// is passed over.
bool tryOtherStart(SimplexRun& run, int b) {
    SimplexState& s = run.s;
    if (!run.othersListed) {
        if (!run.problem.tryOtherStarts || !onLimit(run, b)) return false;
        run.othersListed = true;
        if (run.problem.otherStarts) run.problem.otherStarts(s.point(b), run.others);
        run.others.push_back(pulledInside(run, b));
    }
    while (run.nextOther < run.others.size()) {
        const std::vector<double>& given = run.others[run.nextOther++];
        if (given.size() != static_cast<std::size_t>(s.nvar)) continue;
        SimplexPoint start;
        start.found = true;
        start.x.assign(s.nvar + 1, 0.0);
        bool same = true;
        for (int p = 1; p <= s.nvar; p++) {
            double x = run.fixed(p) ? s.vertex(p, b) : given[p - 1];
            double lo = 0.0, hi = 0.0;
            if (!run.fixed(p) && run.range(p, lo, hi)) x = std::clamp(x, lo, hi);
            start.x[p] = x;
            same = same && x == s.vertex(p, b);
        }
        if (same || !std::isfinite(std::accumulate(start.x.begin(), start.x.end(), 0.0))) continue;
        keepClaim(run, b);
        forgetCheck(run);
        run.found.otherStartsTried++;
        goOnFrom(run, start);
        return true;
    }
    return false;
}

}  // namespace ivale
