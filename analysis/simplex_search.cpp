// The one downhill-simplex search of the program (see simplex_search.h).
#include "analysis/simplex_search.h"

#include <algorithm>
#include <cmath>

#include "analysis/simplex.h"
#include "engine/minimum_check.h"
#include "engine/run_progress.h"
#include "fitlimits/fit_limit_tables.h"

namespace ivale {

namespace {

// Set while the engine's own search runs. A likelihood over many dwell times
// takes a while: a stop seen before an evaluation there skips it, and the
// point scores nothing, so that it is never taken for a better one.
bool searching = false;

int sumColumn() { return ndim; }
int trialColumn() { return ndim + 1; }

// The working limit table holds the ranges of the fit in a least-squares
// context; the plugged objectives keep their limits themselves.
bool rangesApply() {
    const ExpModelEntry* entry = findExpModel(expmodel);
    return !(entry && entry->objective);
}

// A parameter of the column outside the range its limit table gives it (a
// row whose minimum is not below its maximum gives none).
bool outsideRanges(int column) {
    if (!rangesApply()) return false;
    for (int p = 1; p <= nvar; p++) {
        const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
        const double x = vertex[p][column];
        if (lo < hi && (x < lo || x > hi)) return true;
    }
    return false;
}

// A point the search may be trusted to end at: a finite objective below the
// cap, every parameter inside its range.
bool admissible(int column) { return vertex[0][column] < CAPPEDOBJECTIVE && !outsideRanges(column); }

// One point of the parameter space with its objective.
struct SearchPoint {
    bool found = false;
    double objective = 0.0;
    double x[MAXVERTEX] = {};
};

void takePoint(SearchPoint& point, int column) {
    point.found = true;
    point.objective = vertex[0][column];
    for (int p = 1; p <= nvar; p++) point.x[p] = vertex[p][column];
}

// The best admissible point the current search has evaluated: where it
// starts again when it ends somewhere it cannot be trusted.
SearchPoint bestAdmissible;

// The best point the current search has evaluated whose parameters the data
// all determine (inside the limits in force): where it starts again when it
// claims a minimum at a point they do not.
SearchPoint bestDetermined;

// The objective of the search in progress (the engine's outside a search);
// every point it scores is weighed as a restart point.
const SimplexSearch* active = nullptr;

bool undetermined(int column) { return active && active->undetermined && active->undetermined(column) != 0; }

void noteAdmissible(int column) {
    if (!(vertex[0][column] < CAPPEDOBJECTIVE) || undetermined(column)) return;
    if (FITLIMITS && outsideRanges(column)) return;
    if (!bestDetermined.found || vertex[0][column] < bestDetermined.objective) takePoint(bestDetermined, column);
    if (!admissible(column)) return;
    if (!bestAdmissible.found || vertex[0][column] < bestAdmissible.objective) takePoint(bestAdmissible, column);
}

void evaluate(int column) {
    if (!active) {
        evaluateColumn(column);
        return;
    }
    active->evaluate(column);
    noteAdmissible(column);
}

void computeColumnSums() {
    for (int p = 1; p <= nvar; p++) {
        double sum = 0.0;
        for (int v = 0; v < ndim; v++) sum += vertex[p][v];
        vertex[p][sumColumn()] = sum;
    }
}


// Every vertex at the best column's point: a simplex that can no longer move.
bool collapsed(int best) {
    for (int v = 0; v < ndim; v++)
        for (int p = 1; p <= nvar; p++) {
            const double x = vertex[p][v], b = vertex[p][best];
            if (std::fabs(x - b) > 1e-13 * std::max(std::fabs(b), 1e-300)) return false;
        }
    return true;
}

// Size of the simplex the search started from: for each parameter the
// largest distance of a vertex from vertex 0 along it. A claimed minimum is
// tried again with a fresh simplex this large.
double startSize[MAXVERTEX] = {};

void measureStartSize() {
    for (int p = 1; p <= nvar; p++) {
        double size = 0.0;
        for (int v = 1; v < ndim; v++) size = std::max(size, std::fabs(vertex[p][v] - vertex[p][0]));
        startSize[p] = std::isfinite(size) ? size : 0.0;
    }
}

// Move of parameter p from x by about `delta` that stays inside its range
// (when it has one in this context): away from the nearer end, at most as far
// as the farther end.
double stepWithinRange(int p, double x, double delta) {
    const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
    if (!(rangesApply() && lo < hi)) return x + delta;
    if (x + delta <= hi) return x + delta;
    if (x - delta >= lo) return x - delta;
    return hi - x >= x - lo ? hi : lo;
}

// A fresh start simplex around `point`: vertex 0 the point itself, vertex v
// the point with parameter v moved by sizes[v] (without sizes, or where a size
// is 0: by 5 % of its value; a parameter at 0 by 5 % of its range, or by
// 0.00025 without one), towards the inside of its range when the move would
// leave it. Every vertex is evaluated.
void restartSimplex(const SearchPoint& point, const double* sizes) {
    for (int v = 0; v < ndim; v++) {
        for (int p = 1; p <= nvar; p++) vertex[p][v] = point.x[p];
        if (v == 0) continue;
        const int p = v;
        const double x = point.x[p];
        const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
        double delta = sizes ? sizes[p] : 0.0;
        if (delta == 0.0) delta = 0.05 * std::fabs(x);
        if (delta == 0.0) delta = (rangesApply() && lo < hi) ? 0.05 * (hi - lo) : 0.00025;
        vertex[p][v] = stepWithinRange(p, x, delta);
    }
    for (int v = 0; v < ndim; v++) evaluate(v);
    computeColumnSums();
}

// The waveform fit moves rates, which stay positive: a negative trial
// value becomes a tenth of its size.
double positiveRate(double x) { return (expmodel == 10 && x < 0.0) ? std::fabs(x) / 10.0 : x; }

// What the checks of the search in progress found (lastClaimFindings).
ClaimFindings findings;

// Steps of a Levenberg-Marquardt or Newton polish at least, per check (it
// may take as many more as the run's evaluation budget has left).
constexpr int POLISH_STEPS = 25;
// Steps of the check at the evaluation limit: a budget of its own, small
// beside the run's, for a search that stopped next to a minimum.
constexpr int LIMIT_POLISH_STEPS = 20;

// The independent check of the minimum claimed at column b (engine/
// minimum_check.h), each point it tries scored in the trial column. `typical`
// gives each parameter a size for its finite-difference step where its value
// is 0.
MinimumCheckResult checkClaimAt(const SimplexSearch& search, int b, const double* typical, int steps) {
    const ClaimCheck& c = search.check;
    MinimumCheckProblem problem;
    problem.parameters = nvar;
    problem.leastSquares = c.residuals != nullptr;
    problem.precision = c.precision;
    problem.tolerance = fractolerance;
    problem.floor = search.floor;
    problem.oneStandardError = c.oneStandardError;
    problem.iterations = steps;
    problem.lower.assign(nvar, -HUGE_VAL);
    problem.upper.assign(nvar, HUGE_VAL);
    problem.typical.assign(nvar, 0.0);
    problem.held.assign(nvar, 0);
    problem.scale.assign(nvar, 0);
    std::vector<double> x0(nvar);
    for (int p = 1; p <= nvar; p++) {
        if (c.range) c.range(p, problem.lower[p - 1], problem.upper[p - 1]);
        problem.held[p - 1] = c.held && c.held(p);
        problem.scale[p - 1] = c.scale && c.scale(p);
        problem.typical[p - 1] = std::max(typical[p], static_cast<double>(std::fabs(step[p])));
        x0[p - 1] = vertex[p][b];
    }
    const int trial = trialColumn();
    problem.evaluate = [&](std::vector<double>& x, std::vector<double>* r, std::vector<double>* model) {
        for (int p = 1; p <= nvar; p++) vertex[p][trial] = x[p - 1];
        evaluate(trial);
        // the objective may have made a parameter positive in place
        for (int p = 1; p <= nvar; p++) x[p - 1] = vertex[p][trial];
        const double f = vertex[0][trial];
        if (!(f < CAPPEDOBJECTIVE)) return HUGE_VAL;
        if (r && model && c.residuals) c.residuals(*r, *model);
        return f;
    };
    problem.stop = [&search] { return search.stop && search.stop(); };
    return checkMinimum(problem, x0, vertex[0][b]);
}

// Every vertex at column b's point: the simplex a checked minimum ends with,
// so that a read-out from any vertex, or from their mean, takes it.
void collapseOnto(int b) {
    for (int v = 0; v < ndim; v++) {
        if (v == b) continue;
        for (int p = 0; p <= nvar; p++) vertex[p][v] = vertex[p][b];
    }
    computeColumnSums();
}

// What the end of a search is judged by.
struct EndState {
    bool stopped = false;
    bool limitChecked = false;    // the check at the evaluation limit ended the run
    bool degenerate = false;      // the end looks degenerate
    bool leftLower = false;       // ... below a degenerate-looking point it left
    bool budgetSpent = false;     // the evaluations used up
};
// Why the search ended at column `best`, the first reason that holds: a
// stop; a confirmed minimum (at the evaluation limit when the check there
// reached it); a point that looks degenerate (undetermined, or no minimum
// when it lies above a lower point the start that left it found); the
// evaluations used up; a point without an objective or outside the limits
// in force; otherwise a search that ended short of a minimum.
SearchEnd searchEnd(const EndState& s, int best) {
    if (s.stopped) return SearchEnd::Stopped;
    if (CONVERGE) return s.limitChecked ? SearchEnd::ConvergedAtLimit : SearchEnd::Converged;
    if (s.degenerate) return s.leftLower ? SearchEnd::NoMinimum : SearchEnd::Undetermined;
    if (s.budgetSpent) return SearchEnd::EvaluationLimit;
    if (!(vertex[0][best] < CAPPEDOBJECTIVE)) return SearchEnd::Unscored;
    if (FITLIMITS && outsideRanges(best)) return SearchEnd::OutsideLimits;
    return SearchEnd::NoMinimum;
}

}  // namespace

const ClaimFindings& lastClaimFindings() { return findings; }
void clearClaimFindings() { findings = ClaimFindings{}; }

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
    const int trial = trialColumn();
    const double f1 = (1.0 - coefficient) / nvar;
    const double f2 = f1 - coefficient;
    for (int p = 1; p <= nvar; p++) {
        double x = vertex[p][sumColumn()] * f1 - vertex[p][column] * f2;
        vertex[p][trial] = positiveRate(x);
    }
    evaluate(trial);
    if (vertex[0][trial] < vertex[0][column]) {
        for (int p = 1; p <= nvar; p++) {
            vertex[p][sumColumn()] += vertex[p][trial] - vertex[p][column];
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
    vertex[p][sumColumn()] += vertex[p][column] - oldValue;
    if (active && active->localSearchCounts) numeval++;
}

// ---------------------------------------------------------------- search
int simplexSearch(const SimplexSearch& search) {
    numeval = 1;
    CONVERGE = 0;
    computeColumnSums();
    const double zero = search.floor;
    const bool engine = search.evaluate == evaluateColumn;
    const SimplexSearch* const outer = active;
    active = &search;
    auto stoppedAfterStep = [&] { return search.stopAfterStep && search.stopAfterStep(); };

    int worst = 0, best = 0;
    bool done = false;
    bool stopped = false;
    searching = engine;
    findings = ClaimFindings{};
    bestAdmissible = SearchPoint{};
    bestDetermined = SearchPoint{};
    for (int v = 0; v < ndim; v++) noteAdmissible(v);
    // A spread that passes its test proves convergence only at a point that
    // can be trusted. Not trusted: a capped or undefined objective, a
    // simplex collapsed onto one point, or a point outside its limit table
    // (penalised while the limits are in force; with the limits off, often a
    // search run off to where the objective no longer depends on a
    // parameter). Such a simplex starts again, fresh, from the best
    // admissible point seen: twice at most, and once for a point outside
    // limits that are off. Where it ended is kept when the restarts do no
    // better.
    int restarts = 0;
    int limit = search.iterations;   // a restart gets an evaluation budget of its own
    SearchPoint claimed;
    auto hard = [&](int b) {
        return !(vertex[0][b] < CAPPEDOBJECTIVE) || collapsed(b) || (FITLIMITS && outsideRanges(b));
    };
    auto startAgain = [&](int b) {
        if (restarts >= (hard(b) ? 2 : 1)) return false;
        const bool fromHere = admissible(b);   // collapsed: start again where it stopped
        if (!fromHere && !bestAdmissible.found) return false;
        if (!claimed.found || vertex[0][b] < claimed.objective) takePoint(claimed, b);
        SearchPoint from = bestAdmissible;
        if (fromHere) takePoint(from, b);
        restarts++;
        restartSimplex(from, nullptr);
        limit = numeval + search.iterations;
        worst = best = 0;
        return true;
    };
    // A spread below the tolerance is also what a simplex shows that has
    // stalled away from the minimum: flattened along a valley, or where the
    // objective hardly depends on a parameter. A claimed minimum therefore
    // stands only once a second method confirms it.
    measureStartSize();
    constexpr int maxChecks = 3;
    int checks = 0;
    SearchPoint checkedFrom;
    takePoint(checkedFrom, 0);
    // The search goes on from `point` with a fresh simplex of the full
    // starting size and an evaluation budget of its own.
    auto goOnFrom = [&](const SearchPoint& point) {
        restartSimplex(point, startSize);
        limit = numeval + search.iterations;
        worst = best = 0;
    };
    // The check of the context (residuals or Newton) at column b, its point
    // taken into b; true where it holds. Where it lowers the objective
    // beyond the tolerance the claim was false and it polishes to the local
    // minimum, for POLISH_STEPS steps or as many more as the run's budget
    // leaves (a step costs a Jacobian and a trial or two). The run ends where
    // it holds, converged when every parameter is determined there; a polish
    // still descending at its last step ends the run unconverged at the
    // lowest point it reached.
    bool uncheckable = false;
    bool ranOut = false;   // the last check was still descending when its steps ran out
    auto polishSteps = [&] { return std::max(POLISH_STEPS, (limit - numeval) / (nvar + 2)); };
    auto checkAt = [&](int b, int steps) {
        const MinimumCheckResult c = checkClaimAt(search, b, startSize, steps);
        numeval += c.evaluations;
        findings.evaluations += c.evaluations;
        if (c.unchecked) {
            uncheckable = true;
            return false;
        }
        findings.held = false;
        findings.undeterminedRows.clear();
        CONVERGE = 0;
        if (c.stopped) {
            stopped = true;
            return false;
        }
        if (c.moved) {
            for (int p = 1; p <= nvar; p++) {
                vertex[p][sumColumn()] += c.x[p - 1] - vertex[p][b];
                vertex[p][b] = c.x[p - 1];
            }
            vertex[0][b] = c.objective;
            noteAdmissible(b);
        }
        // The run ends at the point the check ended at, whichever vertex or
        // mean of vertices the fit reads out.
        collapseOnto(b);
        ranOut = !c.holds;
        if (!c.holds) return false;
        findings.held = true;
        for (int j : c.undetermined) findings.undeterminedRows.push_back(j + 1);
        CONVERGE = findings.undeterminedRows.empty() ? 1 : 0;
        return true;
    };
    // Without a check of the context: a fresh simplex of the full starting
    // size, started at the claimed point, must fail to improve on it by more
    // than the tolerance. The start simplex is such a simplex around vertex
    // 0: a run that claims a minimum no better than where it started (a
    // caller's next run from the last result) confirms it at once. Each
    // confirming simplex gets an evaluation budget of its own; one that uses
    // it up without improving on its start confirms that start, and a claim
    // that still moves after the last one is no convergence.
    auto standsTheCheck = [&](int b) {
        return (!search.check.any() || uncheckable) &&
               simplexSpread(checkedFrom.objective, vertex[0][b], zero) <= fractolerance;
    };
    auto checkAgain = [&](int b) {
        if (standsTheCheck(b) || !search.checkClaims) {
            CONVERGE = 1;
            return false;
        }
        if (checks >= maxChecks) return false;
        checks++;
        takePoint(checkedFrom, b);
        goOnFrom(checkedFrom);
        return true;
    };
    // Convergence claimed at column b, a point the search may end at: true
    // when the search goes on.
    auto confirm = [&](int b) {
        if (!search.check.any() || uncheckable) return checkAgain(b);
        checkAt(b, polishSteps());
        // Residuals too many for the check: the older confirmation.
        if (uncheckable) return checkAgain(b);
        return false;
    };
    // A minimum claimed where a parameter has run beyond what the data
    // determine (an exponential become a straight line) is a valley the
    // search walked into: it starts again, once, with a fresh simplex of the
    // full starting size from the best point seen whose parameters the data
    // all determine. The lower of the two ends is kept; the fit's doubts
    // name a parameter left beyond what the data determine.
    bool rescued = false;
    auto startFromDetermined = [&](int b) {
        if (rescued || !undetermined(b) || !bestDetermined.found) return false;
        rescued = true;
        if (!claimed.found || vertex[0][b] < claimed.objective) takePoint(claimed, b);
        goOnFrom(bestDetermined);
        return true;
    };
    // A point that looks degenerate (the check holds there with rows the
    // fitted points do not determine, or the context's own measure names
    // one) may be no more than a valley the search walked into while the
    // points determine a lower minimum elsewhere: before the fit calls it
    // undetermined, it goes on, once, from the start the context gives to
    // leave it (time constants split apart or brought within the points),
    // with a fresh simplex of the full starting size and an evaluation
    // budget of its own. The lower of the two ends is kept.
    bool left = false;
    SearchPoint degenerate;
    auto looksDegenerate = [&](int b) {
        return (findings.held && !findings.undeterminedRows.empty()) || undetermined(b);
    };
    auto leaveFrom = [&](int b) {
        if (left || !search.leave) return false;
        SearchPoint start;
        for (int p = 1; p <= nvar; p++) start.x[p] = vertex[p][b];
        if (!search.leave(b, start.x)) return false;
        start.found = true;
        left = true;
        takePoint(degenerate, b);
        if (!claimed.found || vertex[0][b] < claimed.objective) takePoint(claimed, b);
        // What the check found belongs to the point left behind.
        findings.held = false;
        findings.undeterminedRows.clear();
        CONVERGE = 0;
        ranOut = false;
        goOnFrom(start);
        return true;
    };
    // The check at column b, then, where the point looks degenerate, the
    // start that leaves it: true when the search ends here.
    auto checkedEnd = [&](int b) {
        if (confirm(b)) return false;
        return !(!stopped && looksDegenerate(b) && leaveFrom(b));
    };
    // Convergence claimed at column b: true when the search ends here.
    auto acceptConvergence = [&](int b) {
        if (undetermined(b) && (leaveFrom(b) || startFromDetermined(b))) return false;
        if (!hard(b) && !outsideRanges(b)) return checkedEnd(b);
        if (startAgain(b)) return false;
        // Nothing left to try: a finite point outside limits that are not in
        // force is a minimum the fit was allowed to reach; a capped or
        // penalised one is not converged.
        if (vertex[0][b] < CAPPEDOBJECTIVE && (!FITLIMITS || admissible(b))) return checkedEnd(b);
        return true;
    };
    // The evaluation limit reached with column b best: a search stopped next
    // to a minimum is taken there by the check of the context, which runs
    // with a small budget of its own (its evaluations counted), and the run
    // ends at the point it reaches: converged where it holds with every row
    // determined, else not. A point that cannot be trusted is not checked.
    bool endedAtLimit = false, limitChecked = false;
    auto checkAtLimit = [&](int b) {
        if (!search.check.any() || uncheckable) return false;
        if (!(vertex[0][b] < CAPPEDOBJECTIVE) || (FITLIMITS && !admissible(b))) return false;
        checkAt(b, LIMIT_POLISH_STEPS);
        return !uncheckable;
    };
    while (!done) {
        // A long fit keeps the window live; a stop ends it as the evaluation
        // limit does, with the best point found so far.
        if (search.stop && search.stop()) {
            stopped = true;
            break;
        }
        if (search.pass) search.pass();
        const int previousBest = best;
        for (int v = 0; v < ndim; v++) {
            if (vertex[0][v] > vertex[0][worst]) worst = v;
            if (vertex[0][v] < vertex[0][best]) best = v;
        }
        bestvertex = best;
        int nextWorst = best;
        for (int v = 0; v < ndim; v++)
            if (v != worst && vertex[0][v] > vertex[0][nextWorst]) nextWorst = v;

        fracresidual = simplexSpread(vertex[0][worst], vertex[0][best], zero);
        bool claim = false;
        if (fracresidual == 0.0) {
            claim = true;
        } else if (fracresidual < fractolerance) {
            for (int p = 1; p < nvar; p++) localsearch(best, p, 2.0f);
            fracresidual = simplexSpread(vertex[0][worst], vertex[0][best], zero);
            claim = fracresidual < fractolerance;
        }
        if (claim) {
            done = acceptConvergence(best);
            if (stopped) break;
            if (!done) continue;   // a fresh simplex: the next pass looks at it
            if (search.check.any() && !uncheckable) break;   // the check's point stands as it is
        }
        if (numeval > limit) {
            done = true;
            endedAtLimit = true;
            if (checks > 0 && standsTheCheck(best)) CONVERGE = 1;
            if (checkAtLimit(best)) {
                if (stopped) break;
                if (looksDegenerate(best) && leaveFrom(best)) {
                    done = endedAtLimit = false;
                    continue;
                }
                limitChecked = true;
                break;   // the check's point stands as it is
            }
        }

        // Reflection, then expansion or contraction and shrink.
        refcon(worst, -1.0f);
        if (stoppedAfterStep()) {
            stopped = true;
            break;
        }
        const double trialObjective = vertex[0][trialColumn()];
        if (trialObjective <= vertex[0][best]) {
            refcon(worst, 2.0f);
        } else if (trialObjective >= vertex[0][nextWorst]) {
            const double kept = vertex[0][worst];
            refcon(worst, 0.5f);
            if (best != previousBest) localsearch(best, nvar, 0.55f);
            if (stoppedAfterStep()) {
                stopped = true;
                break;
            }
            if (vertex[0][trialColumn()] >= kept) {
                for (int v = 0; v < ndim; v++) {
                    if (v != best)
                        for (int p = 1; p <= nvar; p++)
                            vertex[p][v] = 0.5 * (vertex[p][v] + vertex[p][best]);
                }
                for (int v = 0; v < ndim; v++) {
                    if (v != best) evaluate(v);
                    numeval++;
                }
            }
            computeColumnSums();
        }
        if (search.passDone) search.passDone();
    }

    searching = false;
    bestvertex = firstLowestColumn();
    // An earlier claim that lies below where the search ended is kept (with
    // a check of the context, only below beyond the tolerance).
    if (claimed.found && claimed.objective < vertex[0][bestvertex] &&
        (!search.check.any() || simplexSpread(claimed.objective, vertex[0][bestvertex], zero) > fractolerance)) {
        for (int p = 1; p <= nvar; p++) {
            vertex[p][sumColumn()] += claimed.x[p] - vertex[p][bestvertex];
            vertex[p][bestvertex] = claimed.x[p];
        }
        vertex[0][bestvertex] = claimed.objective;
        // A claim kept over the end the search went on to is checked where
        // it stands; one outside the limits in force is a penalised point,
        // never converged, and nothing the check found elsewhere holds for it.
        if (search.check.any() && !uncheckable && !stopped) {
            if (FITLIMITS && outsideRanges(bestvertex)) {
                CONVERGE = 0;
                findings.held = false;
                findings.undeterminedRows.clear();
                ranOut = false;
            } else {
                checkAt(bestvertex, polishSteps());
            }
        }
        endedAtLimit = limitChecked = false;
    }
    // A point the context's own measure finds undetermined is no minimum the
    // fit can report, whatever the check found there.
    const bool undeterminedEnd = looksDegenerate(bestvertex);
    if (undeterminedEnd) CONVERGE = 0;
    // Below a point that looked degenerate by more than the tolerance and
    // the residual variance: that point was no minimum, and an end that
    // looks degenerate again has not reached one.
    const double fall = degenerate.objective - vertex[0][bestvertex];
    const double variance = search.points > nvar ? degenerate.objective / (search.points - nvar) : 0.0;
    const bool leftLower = left && fall > variance &&
                           simplexSpread(degenerate.objective, vertex[0][bestvertex], zero) > fractolerance;
    // A polish still descending when it ran out of steps was given what the
    // run had left: the limit, where that used up the evaluations.
    findings.end = searchEnd({.stopped = stopped,
                              .limitChecked = limitChecked,
                              .degenerate = undeterminedEnd,
                              .leftLower = leftLower,
                              .budgetSpent = endedAtLimit || (ranOut && numeval > limit)},
                             bestvertex);
    active = outer;
    search.finish(bestvertex, stopped);
    return searchEndResult(findings.end);
}


}  // namespace ivale
