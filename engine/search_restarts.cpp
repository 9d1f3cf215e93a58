// The search's restarts: a fresh simplex from a point it can trust.
#include <algorithm>
#include <cmath>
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

// A start the problem gives from column b (leave or otherOrder), or none.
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

// Limits that bind one of two components and not the other (a time
// constant or a G(0) limited alone) leave a search in the order its start
// gave: where it claims a minimum with a parameter held by a limit, the
// other order may reach a lower one inside every limit. It goes on, once,
// from the claimed point with the components exchanged (within the limits),
// with a fresh simplex of the full starting size. The lower of the two ends
// is kept.
bool tryOtherOrder(SimplexRun& run, int b) {
    const SimplexResult& found = run.found;
    if (run.reordered || !run.problem.otherOrder || !found.minimumChecked || found.bound.empty()) return false;
    SimplexPoint start;
    if (!startFrom(run, b, run.problem.otherOrder, start)) return false;
    run.reordered = true;
    keepClaim(run, b);
    forgetCheck(run);
    goOnFrom(run, start);
    return true;
}

}  // namespace ivale
