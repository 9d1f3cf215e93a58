// The one downhill-simplex search of the program, on the shared work area
// (analysis/simplex.h): reflection, expansion, contraction and shrink with a
// one-parameter local search near convergence. A minimum the simplex claims
// is checked by a second, independent method (engine/minimum_check.h):
// Levenberg-Marquardt on the residuals of a least-squares objective, or a
// damped Newton step on an objective without residuals. Where that finds a
// lower point the claim was false and the search goes on from there (the
// check polishes to the local minimum); the run converges only where the
// check holds. The check also runs where the evaluation limit ends a run,
// with a small budget of its own, so that a search stopped beside a minimum
// reports it. A point that looks degenerate is left once, from a start the
// context gives, before the fit calls its parameters undetermined. Fresh
// restarts of the full starting size are kept for points that cannot be
// trusted at all. The engine's `simplex` and the waveform
// fit's `wave_simplex` run it, each with its own objective, check, limits of
// effort, progress display and stop.
#pragma once

#include <cfloat>
#include <vector>

#include "analysis/search_end.h"

namespace ivale {

// How a search checks a claimed minimum. A fit context supplies either the
// residuals of its least-squares objective or, for an objective without them
// (a likelihood), asks for the Newton check; with neither, a claimed minimum
// stands only once a fresh simplex of the full starting size, started there,
// cannot improve on it by more than the tolerance (the older confirmation).
// Parameter rows are those of the work area, 1 to nvar.
struct ClaimCheck {
    // Least squares: the residuals of the column evaluated last, whose squares
    // sum to its objective without penalties (weighted and normalised as the
    // objective is), and the model values they come from.
    void (*residuals)(std::vector<double>& r, std::vector<double>& model) = nullptr;
    // No residuals: a Newton check on the objective itself (finite-difference
    // gradient and Hessian), with the rise of the objective that marks one
    // standard error (0.5 for minus a log-likelihood; 0: no standard errors,
    // so no parameter is found undetermined).
    bool newton = false;
    double oneStandardError = 0.0;
    // Relative precision of the model values (FLT_EPSILON for a model stored
    // in single precision): changes of the objective below their rounding
    // prove nothing.
    double precision = DBL_EPSILON;
    // The range row p is kept to (null: none); a held row (a fixed
    // parameter) is never moved (null: none held); a scale row (a time
    // constant, rate or corner frequency: positive, determined relative to
    // its size) is also named when its standard error makes it undetermined
    // (null: none; any row is named along a singular direction).
    void (*range)(int p, double& lo, double& hi) = nullptr;
    bool (*held)(int p) = nullptr;
    bool (*scale)(int p) = nullptr;
    bool any() const { return residuals != nullptr || newton; }
};

// What the check found at the point the last search ended (kept until the
// next search starts).
struct ClaimFindings {
    // The run ended where the check holds: no step of the second method
    // lowers the objective beyond the tolerance.
    bool held = false;
    // Rows the fitted points do not determine there (near-singular Jacobian
    // or Hessian: two time constants equal with large opposite amplitudes, a
    // time constant or rate beyond what the samples resolve), in row order.
    // With none the run converged; with some it did not: the point lies in a
    // valley that runs off flat (towards equal components, a straight line
    // or an instant equilibrium) where no local method makes progress, and
    // the run ends there unconverged, naming them.
    std::vector<int> undeterminedRows;
    // Evaluations of the objective the checks of the search made.
    int evaluations = 0;
    // Why the search ended (analysis/search_end.h).
    SearchEnd end = SearchEnd::NotRecorded;
};
const ClaimFindings& lastClaimFindings();
// Forgets them: a fit's start simplex does, so that no fit reads another's.
void clearClaimFindings();

struct SimplexSearch {
    // Objective of a column into vertex[0][column].
    void (*evaluate)(int column) = nullptr;
    // The objective's own zero for the spread test (simplexSpread).
    double floor = 0.0;
    // Limit of numeval for one run.
    int iterations = 0;
    // The independent check of a claimed minimum. Its evaluations count in
    // numeval.
    ClaimCheck check;
    // Without a check only: a minimum claimed below the start point's
    // objective by more than the tolerance is confirmed with a fresh simplex
    // of the full starting size; false: the caller's next run, a fresh
    // simplex at this run's result, confirms it, and the claim stands for
    // this run.
    bool checkClaims = true;
    // Each local search adds 1 to numeval (the waveform fit counts them).
    bool localSearchCounts = false;
    // First parameter row of a column that has run beyond any value the data
    // can determine (0: none); null: every value is determined. A minimum
    // claimed at such a point is first tried again from the best point seen
    // whose parameters are all determined.
    int (*undetermined)(int column) = nullptr;
    // A start that leaves the point of column `column`, where the fit looks
    // degenerate (two components it cannot tell apart, a time constant
    // beyond what the points resolve), into start[1..nvar]; false: none.
    // Null: the context has none. A search tries it once before it calls
    // such a point undetermined.
    bool (*leave)(int column, double* start) = nullptr;
    // The points a least-squares objective sums over: below a point that
    // looked degenerate, the search has found a lower minimum only by a fall
    // of more than the residual variance, objective / (points - nvar) (one
    // unit of it, what one standard error of a parameter costs); a smaller
    // fall is one the points do not tell from none. 0: any fall beyond the
    // tolerance.
    int points = 0;
    // Polled before every pass; true ends the run with result 3.
    bool (*stop)() = nullptr;
    // Polled also after the reflection and after a contraction; null: not.
    bool (*stopAfterStep)() = nullptr;
    // Called before every pass (after the stop poll) and after it: progress.
    void (*pass)() = nullptr;
    void (*passDone)() = nullptr;
    // The run's end: `best` the column with the lowest objective, to be
    // evaluated once more so that the fit holds it; `stopped` when a stop
    // ended it.
    void (*finish)(int best, bool stopped) = nullptr;
};

// Runs the search on the work area (nvar parameters, ndim vertices already
// evaluated): 1 converged (a minimum the check confirmed, every row
// determined there, also by the context's own measure; at the evaluation
// limit, within the check's own budget), 2 not converged (the evaluations
// used up, a point where the fitted points leave rows undetermined, no
// minimum reached, or no trustworthy point), 3 stopped; why it ended is
// recorded in the findings (ClaimFindings::end), with the result that goes
// with it.
int simplexSearch(const SimplexSearch& search);

// The engine's evaluation of a column (sumofsquares); while the engine's
// own search runs, a stop seen before it scores the column HUGE_VAL instead.
void evaluateColumn(int column);

// First column (from 0) with the lowest objective.
int firstLowestColumn();

}  // namespace ivale
