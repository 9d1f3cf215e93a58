// One fit as the program's simplex search runs it: the objective, the
// parameters and what they are, their limits and fixed flags, the points the
// objective sums over, the effort allowed, the hooks of the panel that shows
// the fit, and the outcome the search records. Each fit family (the response
// exponentials, the Hill curve, the variance and spectrum models, the
// dwell-time likelihood, the waveform and profile fits) builds one and hands
// it to the search (analysis/simplex_search.h); the one verdict on a fit
// (analysis/fit_doubts.h) reads it back: the limits that hold the result,
// what the check of its minimum found, the doubts of the fit's own data.
//
// The parameters are rows 1 to nvar of the shared work area (vertex, nvar,
// ndim: shared/simplex_work_area.h); a problem names them by row.
#pragma once

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "analysis/search_end.h"

namespace ivale {

// What the search found at the point where it ended.
struct FitOutcome {
    // The check of the claimed minimum holds there: no step of its second
    // method lowers the objective beyond the tolerance.
    bool minimumChecked = false;
    // Rows the fitted points do not determine there (near-singular Jacobian
    // or Hessian: two time constants equal with large opposite amplitudes, a
    // time constant or rate beyond what the samples resolve), in row order.
    // With none the run converged; with some it did not: the point lies in a
    // valley that runs off flat (towards equal components, a straight line
    // or an instant equilibrium) where no local method makes progress, and
    // the run ends there unconverged, naming them.
    std::vector<int> undeterminedRows;
    // Rows a limit holds there (in row order): the check found the descent
    // of the objective leading beyond the limit, or the row on its limit
    // without any effect on the objective. A minimum held by a limit is a
    // minimum within the limits, which the verdict names by them.
    std::vector<int> boundRows;
    // Of those, the rows a limit holds where the objective shows no effect
    // of them (it rises only further into their range): a limit that holds a
    // part of the model switched off, as a local minimum may.
    std::vector<int> idleRows;
    // Evaluations of the objective the checks of the search made.
    int evaluations = 0;
    // Why the search ended.
    SearchEnd end = SearchEnd::NotRecorded;
};

struct FitProblem {
    // ------------------------------------------------------------ objective
    // Objective of a column of the work area into vertex[0][column], every
    // point scored within the limits in force.
    void (*evaluate)(int column) = nullptr;
    // The objective's own zero for the spread test (simplexSpread).
    double floor = 0.0;

    // ------------------------------------------------------------ parameters
    // The parameters are rates, which stay positive: a negative trial value
    // becomes a tenth of its size, and no check moves one below 0.
    bool positive = false;
    // Row p is a scale (a time constant, rate or corner frequency: positive,
    // determined relative to its size); null: none is.
    bool (*scale)(int p) = nullptr;

    // ------------------------------------------------------------ limits
    // The fit's limit table: row limitRows[p] (row p without limitRows) holds
    // the minimum and maximum of parameter p, a minimum below its maximum
    // giving a range (null: the fit has none); and whether the fit's limit
    // switch puts it in force. The search trusts no end outside a range in
    // force, its check keeps to them, and the verdict names a parameter they
    // hold.
    const double (*limitTable)[2] = nullptr;
    const int* limitRows = nullptr;
    bool limitsInForce = false;
    // Row p is held fixed (null: none is): never moved by the check.
    bool (*fixed)(int p) = nullptr;

    // ------------------------------------------------------------ points
    // Least squares: the residuals of the column evaluated last, whose
    // squares sum to its objective without penalties (weighted and
    // normalised as the objective is), and the model values they come from.
    void (*residuals)(std::vector<double>& r, std::vector<double>& model) = nullptr;
    // The points a least-squares objective sums over: below a point that
    // looked degenerate, the search has found a lower minimum only by a fall
    // of more than the residual variance, objective / (points - nvar) (one
    // unit of it, what one standard error of a parameter costs); a smaller
    // fall is one the points do not tell from none. 0: any fall beyond the
    // tolerance.
    int points = 0;
    // Relative precision of the model values (FLT_EPSILON for a model stored
    // in single precision): changes of the objective below their rounding
    // prove nothing to the check.
    double precision = DBL_EPSILON;
    // No residuals: a Newton check on the objective itself (finite-difference
    // gradient and Hessian), with the rise of the objective that marks one
    // standard error (0.5 for minus a log-likelihood; 0: no standard errors,
    // so no parameter is found undetermined).
    bool newton = false;
    double oneStandardError = 0.0;

    // ------------------------------------------------------------ effort
    // Limit of numeval for one run.
    int iterations = 0;
    // Without a check only: a minimum claimed below the start point's
    // objective by more than the tolerance is confirmed with a fresh simplex
    // of the full starting size; false: the caller's next run, a fresh
    // simplex at this run's result, confirms it, and the claim stands for
    // this run.
    bool checkClaims = true;
    // Each local search adds 1 to numeval (the waveform fit counts them).
    bool localSearchCounts = false;

    // ------------------------------------------------------------ the fit's own measures
    // First parameter row of a column that has run beyond any value the data
    // can determine (0: none); null: every value is determined. A minimum
    // claimed at such a point is first tried again from the best point seen
    // whose parameters are all determined.
    int (*undetermined)(int column) = nullptr;
    // A start that leaves the point of column `column`, where the fit looks
    // degenerate (two components it cannot tell apart, a time constant
    // beyond what the points resolve), into start[1..nvar]; false: none.
    // Null: the fit has none. A search tries it once before it calls such a
    // point undetermined.
    bool (*leave)(int column, double* start) = nullptr;
    // The point of column `column` with the fit's two components in the
    // other order, into start[1..nvar]; false where the limits do not allow
    // that order. Null: the fit has no two components. Where a limit holds
    // a row at a minimum the search claims, it goes on once from there too:
    // limits that bind one component alone may leave the lower minimum to
    // the other order.
    bool (*otherOrder)(int column, double* start) = nullptr;

    // ------------------------------------------------------------ panel hooks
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

    // ------------------------------------------------------------ the verdict's reading
    // Least squares on the loaded fit points (fitarray): points without
    // spread are flat data, and a fit worse than their mean says so.
    bool goodness = false;
    // A row's name, and the unit its value is given in (null: "parameter
    // N", no unit).
    std::string (*rowName)(int row) = nullptr;
    const char* (*rowUnit)(int row) = nullptr;
    // What the fit was fitted to, in its messages.
    const char* fitted = "the fitted points";
    // Bit p: row p is a time constant in ms, named against the spacing and
    // the span of the fitted points (fitarray) where the points leave it
    // undetermined.
    unsigned timeConstantRows = 0;
    // The fit's own words for the row its own measure finds undetermined at
    // column 0 (null or empty: the span's words).
    std::string (*undeterminedText)(int column) = nullptr;
    // The objective of a column with no limit applied: the verdict scores
    // points just beyond a limit with it, a parameter the objective pulls
    // beyond its limit being held by it (null: it tells none that way).
    // keepFit and putFitBack keep what those scores overwrite (the fitted
    // curve, the model) and put it back after them (null: nothing).
    std::function<void(int column)> evaluateUnlimited;
    std::function<void()> keepFit, putFitBack;
    // Doubts of the fit's own making, in words (an alignment that ended at
    // the edge of its search); null: none.
    void (*ownDoubts)(std::vector<std::string>& clauses) = nullptr;
    // A doubt of the fit's numerical method about the rows it names (rates
    // too fast for the integration step in use, which then shapes the
    // fitted curve), in words; the verdict says it of them in place of
    // calling them undetermined by the data. Null: none.
    void (*methodDoubt)(std::vector<int>& rows, std::string& clause) = nullptr;

    // ------------------------------------------------------------ outcome
    // Written by the search.
    FitOutcome outcome;

    // The fit checks a claimed minimum by a second method.
    bool checksClaims() const { return residuals != nullptr || newton; }
};

// The range of parameter p in the problem's limit table: false where it has
// none (no table, or a minimum not below its maximum).
inline bool limitRange(const FitProblem& problem, int p, double& lo, double& hi) {
    if (!problem.limitTable) return false;
    const double* row = problem.limitTable[problem.limitRows ? problem.limitRows[p] : p];
    lo = row[0];
    hi = row[1];
    return lo < hi;
}

}  // namespace ivale
