// One run of the simplex search (engine/simplex_search.h) and its policies,
// each in a file of its own:
// - restarts (engine/search_restarts.cpp): a fresh simplex from a point the
//   search can trust, from the best point whose parameters are all
//   determined, or from the start the fit gives to leave a degenerate one;
// - claims (engine/search_claims.cpp): the check of a claimed minimum by
//   the fit's second method and its polish, or the confirmation by a fresh
//   simplex where the fit has no second method;
// - the end (engine/search_settle.cpp): an earlier claim kept over where
//   the search went on to, and why it ended.
// The loop that calls them is engine/simplex_search.cpp. Used by those files
// only.
#pragma once

#include <vector>

#include "engine/simplex_search.h"

namespace ivale {

// One point of the parameter space with its objective.
struct SimplexPoint {
    bool found = false;
    double objective = 0.0;
    std::vector<double> x;   // parameters 1 to nvar (x[0] unused)
};

struct SimplexRun {
    SimplexRun(const SimplexProblem& p, int parameters);
    const SimplexProblem& problem;
    SimplexState s;
    SimplexResult found;   // the check's findings and the end, as they stand

    // Parameter p (from 1) of the problem's tables.
    bool fixed(int p) const { return !problem.fixed.empty() && problem.fixed[p - 1]; }
    // The range of parameter p: false where it has none (a lower limit not
    // below its upper).
    bool range(int p, double& lo, double& hi) const {
        lo = lower[p];
        hi = upper[p];
        return ranged[p];
    }
    // Index p: the limits of parameter p, and whether they make a range.
    std::vector<double> lower, upper;
    std::vector<char> ranged;

    // Scores column c (its point moved onto the limits in force, then where
    // the objective moves it), the point weighed as a restart point.
    void evaluate(int column);
    void keepWithinLimits(int column);
    void takePoint(SimplexPoint& point, int column) const;
    // The columns' sums of each parameter row, afresh.
    void computeColumnSums();
    // A parameter of the column outside its range.
    bool outsideLimits(int column) const {
        for (int p = 1; p <= s.nvar; p++) {
            const double x = s.vertex(p, column);
            if (ranged[p] && (x < lower[p] || x > upper[p])) return true;
        }
        return false;
    }
    // A point the search may be trusted to end at: a finite objective below
    // the cap, every parameter inside its range.
    bool admissible(int column) const { return s.vertex(0, column) < CAPPEDOBJECTIVE && !outsideLimits(column); }
    // The fit's own measure finds a parameter of the column undetermined.
    bool undetermined(int column) const { return problem.undetermined && problem.undetermined(s.point(column)); }
    // Keeps the column as the best admissible or best determined point.
    void noteAdmissible(int column);
    // A point that cannot be trusted at all: no objective, a simplex
    // collapsed onto it, or outside the limits in force.
    bool untrusted(int column) const;
    bool collapsed(int column) const;
    // Negative trial values of rates become a tenth of their size.
    double positiveRate(double x) const { return (problem.positive && x < 0.0) ? -x / 10.0 : x; }
    // First column (from 0) with the lowest objective.
    int firstLowestColumn() const;
    // The search names column b its best.
    void nameBest(int b);
    bool stopAfterStep() const { return problem.stopAfterStep && problem.stopAfterStep(s); }

    int limit = 0;   // numeval at which this run's budget ends
    bool ending = false;   // the search is settling its end: no evaluation is skipped
    int worst = 0, best = 0;
    bool stopped = false;

    // The best admissible point evaluated: where the search starts again
    // when it ends somewhere it cannot be trusted.
    SimplexPoint bestAdmissible;
    // The best point evaluated whose parameters the data all determine
    // (inside the limits in force): where it starts again when it claims a
    // minimum at a point they do not.
    SimplexPoint bestDetermined;
    // The lowest claim the search went on from; the end keeps it when it
    // lies lower than where the search ended.
    SimplexPoint claimed;
    // Size of the simplex the search started from: for each parameter the
    // largest distance of a vertex from vertex 0 along it.
    std::vector<double> startSize;

    // Restart policy.
    int restarts = 0;
    bool rescued = false;   // started again from the best determined point
    bool left = false;      // left a degenerate-looking point
    // The other starts of an end on a limit, listed where the search first
    // ends on one, and the next to go on from.
    bool othersListed = false;
    std::vector<std::vector<double>> others;
    std::size_t nextOther = 0;
    std::vector<double> startPoint;   // vertex 0 of the start simplex (index p from 1)
    SimplexPoint degenerate; // ... that point

    // Check policy.
    bool uncheckable = false;   // the residuals are too many for the check
    bool ranOut = false;        // the last check was still descending when its steps ran out
    bool endedAtLimit = false;  // the evaluation limit ended the run
    bool limitChecked = false;  // ... and the check there reached a minimum

    // Confirmation policy.
    int confirmations = 0;
    SimplexPoint confirmedFrom;   // the point the last fresh simplex started from
};

// ---------------------------------------------------------------- steps
// The trial point on the line through the worst column and the centroid of
// the others, kept when better; a probe of parameter p of one column.
void refcon(SimplexRun& run, int column, float coefficient);
void localsearch(SimplexRun& run, int column, int p, float factor);

// ---------------------------------------------------------------- restarts
void measureStartSize(SimplexRun& run);
// What the check found no longer holds (the search leaves the point, or
// ends at one it did not check): the findings, convergence and the
// polish's state are cleared.
void forgetCheck(SimplexRun& run);
// A fresh simplex of the full starting size at `point`, with an evaluation
// budget of its own.
void goOnFrom(SimplexRun& run, const SimplexPoint& point);
// A simplex that cannot be trusted at column b starts again, fresh, from
// the best admissible point seen (or from b itself when b is admissible but
// collapsed): twice at most, once for a point outside limits that are off.
// True when it did.
bool startAgain(SimplexRun& run, int b);
// A claim at column b where a parameter has run beyond what the data
// determine starts again, once, from the best point seen whose parameters
// the data all determine. True when it did.
bool startFromDetermined(SimplexRun& run, int b);
// The start the fit gives to leave the degenerate-looking point of column b,
// tried once; what the check found there is forgotten. True when it did.
bool leaveDegenerate(SimplexRun& run, int b);
// Column b has a free parameter on a limit in force (or the check found one
// held by a limit there).
bool onLimit(const SimplexRun& run, int b);
// An end at column b on a limit goes on from the next of the other starts
// (listed at the first such end). True when it did.
bool tryOtherStart(SimplexRun& run, int b);

// ---------------------------------------------------------------- claims
// The check of the claim at column b with `steps` polishing steps, its point
// taken into b and every vertex collapsed onto it; true where it holds.
bool checkClaim(SimplexRun& run, int b, int steps);
// Steps of a polish: at least a floor, or as many as the run's budget leaves.
int polishSteps(const SimplexRun& run);
// The check at the evaluation limit with a small budget of its own; false
// where it cannot run there (no check, a point that cannot be trusted).
bool checkAtLimit(SimplexRun& run, int b);
// The check holds at column b with parameters undetermined, or the fit's own
// measure names one.
bool looksDegenerate(const SimplexRun& run, int b);
// The claim at column b needs no fresh simplex: the last one started from a
// point it does not improve on by more than the tolerance.
bool standsConfirmation(const SimplexRun& run, int b);
// Convergence claimed at column b, a point the search may end at: the check,
// or the fresh simplex that confirms it. True when the search goes on.
bool confirmClaim(SimplexRun& run, int b);

// ---------------------------------------------------------------- end
// Keeps an earlier claim lying below where the search ended (checked where
// it stands), and records why the search ended.
void settleEnd(SimplexRun& run);

}  // namespace ivale
