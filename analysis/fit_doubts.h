// Fit results not to be trusted: a fit that ends with a goodness of fit
// below 0 (worse than the data's own mean), a free parameter pinned at one of
// its limits, or the evaluation limit reached before convergence. Its values
// stay shown; the result display is marked and the command that ran the fit
// says why in one line.
#pragma once

#include <string>

#include "analysis/simplex.h"

namespace ivale {

struct FitDoubts {
    bool negativeGoodness = false;
    int pinnedRow = 0;          // first free parameter row at a limit (0 none)
    bool pinnedUpper = false;   // at its upper limit (else its lower)
    bool iterationLimit = false;
    bool any() const { return negativeGoodness || pinnedRow != 0 || iterationLimit; }
};

// Doubts on the fit the engine just ended: `result` is what the last run of
// simplex() returned (2 = evaluation limit reached, 3 = stopped by the user:
// no doubt reported), `withGoodness` whether the
// objective is a sum of squares with a goodness of fit, `limits` the limit
// table the search ran under (used while FITLIMITS is on), `objective` the
// fit's objective of one vertex column. A free parameter is pinned when it
// sits at a limit and the objective, limits off, is lower just beyond it.
// The fit's curve rows of fitarray are left as they were.
FitDoubts engineFitDoubts(int result, bool withGoodness, const double limits[][2],
                          void (*objective)(int) = sumofsquares);

// One line naming every doubt, the parameter by its row name in fit context
// `context`; empty when there is none.
std::string fitDoubtText(const FitDoubts& doubts, int context);

// Marks the result display `ctrl` of `panel`: red while the fit is in doubt,
// black otherwise.
void markFitResult(int panel, int ctrl, const FitDoubts& doubts);

// The "! Warning" popup with that line, when there is a doubt.
void warnFitDoubts(const FitDoubts& doubts, int context);

// Doubts of the last response fit (the analysis panel), for the command that
// started it: a single analysis warns, automatic analysis only marks.
extern FitDoubts lastResponseFitDoubts;

}  // namespace ivale
