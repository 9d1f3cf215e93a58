// Fit results not to be trusted: a fit that ends with a goodness of fit
// below 0 (worse than the data's own mean), a free parameter held at or next
// to one of its limits, a parameter run beyond any value the data can
// determine, a minimum at which the check found parameters the data do not
// determine (a near-singular Jacobian), the evaluation limit reached before
// a minimum was confirmed, no minimum reached, data without any spread to
// fit, or a doubt of the fit's own (an alignment held at the edge of its
// search). Its values stay shown; the result display is marked (and never
// shows 1, converged) and the command that ran the fit says why in one line.
// One verdict reads them all from the fit's problem and how it ended
// (analysis/fit_problem.h).
#pragma once

#include <string>
#include <vector>

#include "analysis/fit_problem.h"
#include "engine/search_end.h"

namespace ivale {

// A free parameter that a limit holds: the data pull it beyond, or it ends
// on the limit without any effect on the objective.
struct HeldParameter {
    int row = 0;
    bool upper = false;   // at its upper limit (else its lower)
    std::string name;     // its name in the fit's messages (empty: the context's row name)
    // Held where the fitted data no longer depend on it: what the fit then
    // adds to its clause (the fit may have stopped in a local minimum).
    std::string note;
};

struct FitDoubts {
    // The fitted data have no spread: nothing to fit (every other doubt is
    // then left out).
    bool flatData = false;
    bool negativeGoodness = false;
    std::vector<HeldParameter> held;   // in row order
    // The fit ended on limits short of the least within them (a lower point
    // seen, or a parameter on a limit the objective pulls into the range):
    // the parameters on a limit, in row order, to be freed or the fit
    // started again elsewhere (none then counts as held).
    std::vector<HeldParameter> stoppedShort;
    int undeterminedRow = 0;           // parameter beyond what the data determine (0 none)
    double undeterminedValue = 0.0;    // its value
    double span = 0.0;                 // span of the fitted points it is measured against
    std::string undeterminedText;      // the fit context's own words for it (else the span's)
    // Rows the check of the minimum found the fitted points do not
    // determine (in row order), and the clauses that name them as the
    // command shows them (two equal time constants in one clause).
    std::vector<int> checkedUndetermined;
    std::vector<std::string> checkedUndeterminedText;
    // Why a result 2 ended (analysis/search_end.h); its reason is said
    // unless another doubt names it (undetermined parameters).
    SearchEnd end = SearchEnd::Converged;
    // Doubts of the fit's own making, in words (an alignment at the edge of
    // its search, the variance parabola's channel count below 0, rates too
    // fast for the integration step).
    std::vector<std::string> own;
    // The rows a doubt of the fit's method names (not called undetermined).
    std::vector<int> methodRows;
    // The result the fit shows for itself, after its own judgement (the
    // display marks it further, shownFitResult).
    int result = 0;
    bool any() const {
        return flatData || negativeGoodness || !held.empty() || !stoppedShort.empty() || undeterminedRow != 0 ||
               !checkedUndetermined.empty() ||
               searchEndReason(end) != nullptr || !own.empty();
    }
};

// The result a fit shows: 1 (converged) only for a fit without doubts; a
// converged search whose result is in doubt shows 2.
int shownFitResult(int result, const FitDoubts& doubts);

// The one verdict on a fit: the doubts of the fit `problem` describes, which
// ended as `end` says (result 2: not converged, for the reason its search
// recorded; 3: stopped by the user, who knows it: no doubt). A fit on flat
// points (least squares on points whose sum of squares about their mean is
// at their rounding) has that one doubt. Otherwise: a goodness of fit below
// 0; every free parameter a limit in force holds at the point the search
// ended at, by name, none of them then called undetermined: one on its limit
// that the objective, limits off, pulls beyond it, where the end is the
// least within the limits (the search converged there, or the check of the
// minimum holds there, and no lower point was seen), or one on its limit the
// check found without effect there (a local minimum, perhaps); or, where the
// fit ended on limits short of the least within them, the parameters on its
// limits, with the advice to free them or start again; the parameter the fit's own measure
// finds undetermined at the read-out; the rows the check of the minimum
// found the fitted data do not determine; the fit's own doubts; and for a
// result 2 the reason that ended it (one that reached no minimum says so
// instead of naming what the data do not determine). Then the fit's own
// judgement. The probes of a limit leave the fit as it ended. The doubts are
// also kept in lastFitDoubts.
FitDoubts fitVerdict(const FitProblem& problem, const FitResult& end);

// One line naming every doubt, the parameter by its row name in fit context
// `context`; empty when there is none.
std::string fitDoubtText(const FitDoubts& doubts, int context);

// Marks the result display `ctrl` of `panel`: red while the fit is in doubt,
// black otherwise; a display showing 1 for a fit in doubt shows 2
// (shownFitResult).
void markFitResult(int panel, int ctrl, const FitDoubts& doubts);

// The "! Warning" popup with that line, when there is a doubt.
void warnFitDoubts(const FitDoubts& doubts, int context);

// Doubts of the last response fit (the analysis panel), for the command that
// started it: a single analysis warns, automatic analysis only marks.
extern FitDoubts lastResponseFitDoubts;
// Doubts of the fit that ended last, whichever it was.
extern FitDoubts lastFitDoubts;

}  // namespace ivale
