// Fit results not to be trusted: a fit that ends with a goodness of fit
// below 0 (worse than the data's own mean), a free parameter held at or next
// to one of its limits, a parameter run beyond any value the data can
// determine, a minimum at which the check found parameters the data do not
// determine (a near-singular Jacobian), the evaluation limit reached before
// a minimum was confirmed, no minimum reached, or data without any spread to
// fit. Its values stay shown; the result display is marked (and never shows
// 1, converged) and the command that ran the fit says why in one line.
#pragma once

#include <string>
#include <vector>

#include "analysis/search_end.h"
#include "analysis/simplex.h"

namespace ivale {

// A free parameter that a limit holds: the data pull it beyond.
struct HeldParameter {
    int row = 0;
    bool upper = false;   // at its upper limit (else its lower)
};

struct FitDoubts {
    // The fitted data have no spread: nothing to fit (every other doubt is
    // then left out).
    bool flatData = false;
    bool negativeGoodness = false;
    std::vector<HeldParameter> held;   // in row order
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
    bool any() const {
        return flatData || negativeGoodness || !held.empty() || undeterminedRow != 0 || !checkedUndetermined.empty() ||
               searchEndReason(end) != nullptr;
    }
};

// The result a fit shows: 1 (converged) only for a fit without doubts; a
// converged search whose result is in doubt shows 2.
int shownFitResult(int result, const FitDoubts& doubts);

// Doubts on the fit the engine just ended: `result` is what the last run of
// simplex() returned (2 = not converged, for the reason its search recorded;
// 3 = stopped by the user: no doubt reported), `withGoodness` whether the
// objective is a sum of squares with a goodness of fit, `limits` the limit
// table the search ran under (used while FITLIMITS is on), `objective` the
// fit's objective of one vertex column. A free parameter is held when it sits
// at a limit, or so near that the fit's tolerance cannot tell it from the
// limit, and the objective, limits off, falls just beyond the limit. The
// rows the check of the last run's minimum found undetermined are named
// (analysis/simplex_search.h, lastFitProblem), and a run that ended
// unconverged for another reason says that reason; one that reached no
// minimum (a degenerate-looking point above a lower one) says so instead of
// naming what the data do not determine. Points without spread (a sum of
// squares about their mean at the rounding of the data) are flat data and
// no other doubt. The fit's curve rows of fitarray are left as they were.
// The doubts are also kept in lastFitDoubts.
FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2],
                          void (*objective)(int) = sumofsquares);

// Doubts of a fit that reports no more than its result code and what the
// check of its minimum found (the waveform fits): 2, not converged for the
// reason its search recorded, is not to be trusted (3, stopped, says
// nothing), nor a minimum at which the fitted data leave rows undetermined;
// `rowName` names a row of the fit with its value (null: "parameter N"),
// `what` names the fitted data. Also kept in lastFitDoubts.
FitDoubts resultCodeDoubts(int result, std::string (*rowName)(int row) = nullptr,
                           const char* what = "the fitted points");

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
