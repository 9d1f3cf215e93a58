// One run of the simplex search on a fit problem, and its policies, each in
// a file of its own:
// - restarts (analysis/search_restarts.cpp): a fresh simplex from a point
//   the search can trust, from the best point whose parameters are all
//   determined, or from the start the fit gives to leave a degenerate one;
// - the check of a claimed minimum and its polish
//   (analysis/claim_check.cpp), by the fit's second method;
// - the confirmation of a claim by a fresh simplex, where the fit has no
//   second method (analysis/claim_confirmation.cpp);
// - the end (analysis/search_settle.cpp): an earlier claim kept over where
//   the search went on to, and why it ended.
// The loop that calls them is analysis/simplex_search.cpp. Used by those
// files only.
#pragma once

#include "analysis/fit_problem.h"
#include "shared/simplex_work_area.h"

namespace ivale {

// One point of the parameter space with its objective.
struct SearchPoint {
    bool found = false;
    double objective = 0.0;
    double x[MAXVERTEX] = {};
};
void takePoint(SearchPoint& point, int column);

struct SearchRun {
    explicit SearchRun(FitProblem& p) : problem(p) {}
    FitProblem& problem;

    // The objective of a column, each point weighed as a restart point.
    void evaluate(int column);
    // The columns' sums of each parameter row, afresh.
    void computeColumnSums();
    // A parameter of the column outside the range its limit table gives it.
    bool outsideLimits(int column) const;
    // A point the search may be trusted to end at: a finite objective below
    // the cap, every parameter inside its range.
    bool admissible(int column) const;
    // The fit's own measure finds a parameter of the column undetermined.
    bool undetermined(int column) const;
    // Keeps the column as the best admissible or best determined point.
    void noteAdmissible(int column);
    // A point that cannot be trusted at all: no objective, a simplex
    // collapsed onto it, or outside the limits in force.
    bool untrusted(int column) const;
    // Negative trial values of rates become a tenth of their size.
    double positiveRate(double x) const;

    int limit = 0;   // numeval at which this run's budget ends
    int worst = 0, best = 0;
    bool stopped = false;

    // The best admissible point evaluated: where the search starts again
    // when it ends somewhere it cannot be trusted.
    SearchPoint bestAdmissible;
    // The best point evaluated whose parameters the data all determine
    // (inside the limits in force): where it starts again when it claims a
    // minimum at a point they do not.
    SearchPoint bestDetermined;
    // The lowest claim the search went on from; the end keeps it when it
    // lies lower than where the search ended.
    SearchPoint claimed;
    // Size of the simplex the search started from: for each parameter the
    // largest distance of a vertex from vertex 0 along it.
    double startSize[MAXVERTEX] = {};

    // Restart policy.
    int restarts = 0;
    bool rescued = false;   // started again from the best determined point
    bool left = false;      // left a degenerate-looking point
    bool reordered = false; // went on from a held point's other component order
    SearchPoint degenerate; // ... that point

    // Check policy.
    bool uncheckable = false;   // the residuals are too many for the check
    bool ranOut = false;        // the last check was still descending when its steps ran out
    bool endedAtLimit = false;  // the evaluation limit ended the run
    bool limitChecked = false;  // ... and the check there reached a minimum

    // Confirmation policy.
    int confirmations = 0;
    SearchPoint confirmedFrom;   // the point the last fresh simplex started from
};

// The run whose evaluations are weighed as restart points (refcon,
// localsearch and the policies score through it); null outside a search.
SearchRun* activeRun();

// ---------------------------------------------------------------- restarts
void measureStartSize(SearchRun& run);
// What the check found no longer holds (the search leaves the point, or
// ends at one it did not check): the outcome's findings, CONVERGE and the
// polish's state are cleared.
void forgetCheck(SearchRun& run);
// A fresh simplex of the full starting size at `point`, with an evaluation
// budget of its own.
void goOnFrom(SearchRun& run, const SearchPoint& point);
// A simplex that cannot be trusted at column b starts again, fresh, from
// the best admissible point seen (or from b itself when b is admissible but
// collapsed): twice at most, once for a point outside limits that are off.
// True when it did.
bool startAgain(SearchRun& run, int b);
// A claim at column b where a parameter has run beyond what the data
// determine starts again, once, from the best point seen whose parameters
// the data all determine. True when it did.
bool startFromDetermined(SearchRun& run, int b);
// The start the fit gives to leave the degenerate-looking point of column b,
// tried once; what the check found there is forgotten. True when it did.
bool leaveDegenerate(SearchRun& run, int b);
// A minimum claimed at column b where a limit holds a row goes on, once,
// from the point with the fit's two components in the other order, where
// that order frees what the limits hold. True when it did.
bool tryOtherOrder(SearchRun& run, int b);

// ---------------------------------------------------------------- check
// The check of the claim at column b with `steps` polishing steps, its point
// taken into b and every vertex collapsed onto it; true where it holds.
bool checkClaim(SearchRun& run, int b, int steps);
// Steps of a polish: at least a floor, or as many as the run's budget leaves.
int polishSteps(const SearchRun& run);
// The check at the evaluation limit with a small budget of its own; false
// where it cannot run there (no check, a point that cannot be trusted).
bool checkAtLimit(SearchRun& run, int b);
// The check holds at column b with rows undetermined, or the fit's own
// measure names one.
bool looksDegenerate(const SearchRun& run, int b);

// ---------------------------------------------------------------- confirmation
// The claim at column b needs no fresh simplex: the last one started from a
// point it does not improve on by more than the tolerance.
bool standsConfirmation(const SearchRun& run, int b);
// Convergence claimed at column b, a point the search may end at: the check,
// or the fresh simplex that confirms it. True when the search goes on.
bool confirmClaim(SearchRun& run, int b);
// Without a check: a fresh simplex at column b, when the claim needs one and
// confirmations are left; otherwise the claim stands (CONVERGE) or not. True
// when the search goes on.
bool confirmAgain(SearchRun& run, int b);

// ---------------------------------------------------------------- end
// Keeps an earlier claim lying below where the search ended (checked where
// it stands), and records why the search ended.
void settleEnd(SearchRun& run);

}  // namespace ivale
