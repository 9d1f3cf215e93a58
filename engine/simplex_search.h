// The program's one downhill-simplex search: reflection, expansion,
// contraction and shrink, with a one-parameter local search near
// convergence. It takes a problem (an objective over a parameter vector,
// with its limits, fixed parameters, residuals, precision, effort and the
// hooks of whoever shows its progress) and a start simplex, holds its
// simplex and its best point itself, and returns what it found.
//
// A spread of the objective below the tolerance is also what a simplex
// shows that has stalled away from the minimum (flattened along a valley,
// or where the objective hardly depends on a parameter), so a claimed
// minimum stands only once a second method confirms it: the check of
// engine/minimum_check.h (Levenberg-Marquardt on the residuals of a least-
// squares objective, a damped Newton step on one without them) with its
// polish to the local minimum, or, where the problem has neither, a fresh
// simplex started at the claim. A claim the check does not confirm was
// false, and the search goes on from the lower point the check reached;
// the run converges only where the check holds. The check also runs where
// the evaluation limit ends a run, with a small budget of its own, so that
// a search stopped beside a minimum reports it. A point that cannot be
// trusted (no objective, a collapsed simplex, outside the limits) starts a
// fresh simplex from the best point that can; a point that looks degenerate
// is left once, from a start the problem gives, before the search calls its
// parameters undetermined; a minimum claimed with a parameter on a limit
// goes on from the problem's other starts, and the lowest end is kept (an
// end where the evaluations ran out claims none, and ends the search).
//
// The search knows nothing of the fits: parameters are indices 0 to n - 1
// of a point, and the objective is a function of the point.
#pragma once

#include <cfloat>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

#include "engine/search_end.h"

namespace ivale {

// Objectives above MAXOBJECTIVE (or undefined) are replaced by
// CAPPEDOBJECTIVE, so that comparisons stay finite and ordered.
constexpr double MAXOBJECTIVE = 1e80;
constexpr double CAPPEDOBJECTIVE = 1e40;
// Parameters of a search at most.
constexpr int MAXFITVARS = 97;

// Convergence test of the search: the spread 2 |fw - fb| / (|fw| + |fb| +
// floor) of the objective between the worst and the best vertex, relative
// so that it means the same whatever the scale of the objective (a spectrum
// in pA2/Hz, a likelihood, a response in pA). `floor` is the objective's own
// zero: differences of objectives below it are rounding, not progress.
double simplexSpread(double fw, double fb, double floor);

// x on the lower (upper) limit of its range: at it or beyond it, or within
// the last digits of a double of it, where a search that moved x onto the
// limit by arithmetic on the range left it.
bool onRangeLimit(double x, double limit, bool upper);

// The simplex of a search as its hooks see it: nvar parameters, ndim =
// nvar + 1 vertices. vertex(0, c) is the objective of column c and
// vertex(p, c), p = 1 to nvar, its parameters; columns 0 to ndim - 1 are the
// vertices, column ndim holds each parameter's sum over them, column
// ndim + 1 the trial point.
struct SimplexState {
    int nvar = 0;
    int ndim = 0;
    // Accepted trial points, local-search steps where the problem counts
    // them, vertices moved by a shrink, and the check's evaluations: the
    // progress count of the run, which its evaluation limit bounds.
    int numeval = 0;
    // The vertex the search last named best (at each pass, and at its end),
    // and how many times it has named one.
    int bestvertex = 0;
    int namings = 0;
    // Spread of the objective over the simplex in the last pass.
    double fracresidual = 0.0;
    // Set while the run's end is a confirmed minimum.
    bool converged = false;

    std::vector<double> cells;   // column after column, rows 0 to nvar
    std::size_t cell(int row, int column) const { return static_cast<std::size_t>(column) * (nvar + 1) + row; }
    double& vertex(int row, int column) { return cells[cell(row, column)]; }
    double vertex(int row, int column) const { return cells[cell(row, column)]; }
    // The parameters of a column, in order.
    std::span<double> point(int column) { return {cells.data() + cell(1, column), static_cast<std::size_t>(nvar)}; }
    std::span<const double> point(int column) const {
        return {cells.data() + cell(1, column), static_cast<std::size_t>(nvar)};
    }
};

struct SimplexProblem {
    // ------------------------------------------------------------ objective
    // The objective at x, penalties included. It may move x to the point it
    // actually evaluated (a time constant made positive, a parameter moved
    // onto its limit); a point it cannot score scores CAPPEDOBJECTIVE or
    // more.
    std::function<double(std::span<double> x)> objective;
    // Least squares: the residuals of the point evaluated last, whose
    // squares sum to its objective without penalties (weighted and
    // normalised as the objective is), and the model values they come from.
    std::function<void(std::vector<double>& r, std::vector<double>& model)> residuals;
    // The objective's own zero for the spread test: differences of
    // objectives below it are rounding, not progress. A fit sets the
    // rounding of its own sum of squares. Left below 0 (the default), the
    // search takes `tolerance` times the lowest objective of its start
    // simplex: a minimum of exactly 0 (exact data, a test function)
    // converges, and the spread test means the same whatever the scale of
    // the objective.
    double floor = -1.0;
    // Relative precision of the model values (FLT_EPSILON for a model
    // stored in single precision): changes of the objective below their
    // rounding prove nothing to the check.
    double precision = DBL_EPSILON;
    // No residuals: a Newton check on the objective itself, with the rise of
    // the objective that marks one standard error (0.5 for minus a log-
    // likelihood; 0: no standard errors, so none is found undetermined).
    bool newton = false;
    double oneStandardError = 0.0;
    // The points a least-squares objective sums over: below a point that
    // looked degenerate, a lower minimum counts only by a fall of more than
    // the residual variance, objective / (points - n). 0: any fall beyond
    // the tolerance.
    int points = 0;

    // ------------------------------------------------------------ parameters
    // Per parameter (all of the same length, the number of parameters):
    // lower and upper limits (a lower below its upper gives a range), held
    // fixed (the search never moves it: every vertex keeps the value the
    // start gives it, which the start gives every vertex alike), a scale
    // (positive, determined relative to its size), and the step of the
    // local search.
    std::vector<double> lower, upper;
    std::vector<char> fixed, scale;
    std::vector<double> steps;
    // The limits are in force: the search scores no point outside a range
    // (a start, trial, probe or check point beyond a limit is moved onto it
    // before the objective sees it; a fixed parameter excepted), and trusts
    // no end outside one. Off, a range still tells where an end cannot be
    // trusted.
    bool limitsInForce = false;
    // The parameters are rates, which stay positive: a negative trial value
    // becomes a tenth of its size, and no check moves one below 0.
    bool positive = false;

    // ------------------------------------------------------------ effort
    double tolerance = 1e-5;   // of the spread
    int iterations = 300;      // limit of numeval for one run
    // Without a check only: a minimum claimed below the start point's
    // objective by more than the tolerance is confirmed with a fresh
    // simplex of the full starting size; false: the caller's next run, a
    // fresh simplex at this run's result, confirms it, and the claim stands.
    bool checkClaims = true;
    // Each local-search step adds 1 to numeval.
    bool localSearchCounts = false;

    // ------------------------------------------------------------ the fit's own measures
    // A parameter of x has run beyond any value the data can determine. A
    // minimum claimed at such a point is first tried again from the best
    // point seen whose parameters are all determined. Null: every value is.
    std::function<bool(std::span<const double> x)> undetermined;
    // A start that leaves x, where the fit looks degenerate, into `start`;
    // false: none. The search tries it once before it calls such a point
    // undetermined. Null: the fit has none.
    std::function<bool(std::span<const double> x, std::span<double> start)> leave;
    // The fit's other starts, for an end x where a parameter lies on a limit
    // in force: its components in their other orders, a start from its own
    // data, its start pulled inside the range. Such an end is a minimum
    // within the limits only where no other start leads lower: the search
    // goes on from each of these, and from x with the parameters on a limit
    // pulled back into their range, and keeps the lowest end. Ends inside
    // the limits cost nothing of it, nor do ends where the evaluations ran
    // out short of a minimum (neither converged nor held by the check): the
    // search ends there. Null: the search's own start only.
    std::function<void(std::span<const double> x, std::vector<std::vector<double>>& starts)> otherStarts;
    // False: an end on a limit stands as it is (a caller's later run from a
    // point whose other starts an earlier run tried).
    bool tryOtherStarts = true;

    // ------------------------------------------------------------ hooks
    // Polled before every pass; true ends the run, stopped.
    std::function<bool(const SimplexState&)> stop;
    // Polled also after the reflection and after a contraction.
    std::function<bool(const SimplexState&)> stopAfterStep;
    // Polled before each evaluation of the passes: true scores the point
    // HUGE_VAL without evaluating it (a stop seen there, so that it is never
    // taken for a better one). The end of the search scores what it needs.
    std::function<bool(const SimplexState&)> skipEvaluation;
    // Before every pass (after the stop poll) and after it: progress.
    std::function<void(const SimplexState&)> pass, passDone;
    // After each evaluation, its objective stored in column `column`.
    std::function<void(const SimplexState&, int column)> evaluated;

    // The check of a claimed minimum by a second method.
    bool checksClaims() const { return static_cast<bool>(residuals) || newton; }
};

// The start simplex: n + 1 points of n parameters and their objectives,
// evaluated by whoever built it.
struct SimplexStart {
    std::vector<std::vector<double>> points;
    std::vector<double> objectives;
};

struct SimplexResult {
    // The best vertex at the end (the first with the lowest objective),
    // its point and objective, and the whole simplex as it ended.
    int best = 0;
    std::vector<double> point;
    double objective = 0.0;
    std::vector<std::vector<double>> vertices;
    std::vector<double> objectives;
    // numeval at the end; evaluations of the objective the checks made.
    int evaluations = 0;
    int checkEvaluations = 0;
    double fracresidual = 0.0;
    // The objective's zero the spread test used: the problem's `floor`, or
    // the one the search took from its start.
    double floor = 0.0;
    // Why it ended, and the result code that goes with it (1 converged, 2
    // not, 3 stopped).
    SearchEnd end = SearchEnd::NotRecorded;
    int code() const { return searchEndResult(end); }
    // What the check found where the search ended: the minimum holds there;
    // the parameters (indices from 0, in order) the fitted points do not
    // determine there, those a limit holds, and of those the ones the
    // objective shows no effect of.
    bool minimumChecked = false;
    std::vector<int> undetermined, bound, idle;
    // The lowest objective of a point within the limits in force (and
    // determined, where the fit measures that) the search scored: a point
    // lower than where it ended was seen where this lies below its end.
    double lowestSeen = HUGE_VAL;
    // Other starts the search went on from, its end having been on a limit.
    int otherStartsTried = 0;
    // The mean of the vertices' parameters.
    std::vector<double> mean() const;
};

// Runs the search from `start`.
SimplexResult simplexSearch(const SimplexProblem& problem, const SimplexStart& start);

// Prints the simplex of a result to the standard output, for diagnosis:
// every parameter of columns 0 to 3, then 4 on, as "v[p,c]=", each column's
// objective as "v[x,c] ss=", and the sums over the vertices.
void report(const SimplexResult& result);

}  // namespace ivale
