// The one downhill-simplex search of the program, on the shared work area
// (analysis/simplex.h): reflection, expansion, contraction and shrink with a
// one-parameter local search near convergence, run on the fit problem a fit
// family builds (analysis/fit_problem.h). Its policies each live in a file
// of their own (analysis/search_run.h): fresh restarts from points that can
// be trusted, the check of a claimed minimum by a second method
// (engine/minimum_check.h: Levenberg-Marquardt on the residuals of a
// least-squares objective, a damped Newton step on one without them) with
// its polish to the local minimum, and the confirmation by a fresh simplex
// where a fit has no second method. A claimed minimum that the check does
// not confirm was false, and the search goes on from the lower point the
// check reached; the run converges only where the check holds. The check
// also runs where the evaluation limit ends a run, with a small budget of
// its own, so that a search stopped beside a minimum reports it. A point
// that looks degenerate is left once, from a start the fit gives, before
// the fit calls its parameters undetermined.
#pragma once

#include "analysis/fit_problem.h"

namespace ivale {

// Runs the search on the work area (nvar parameters, ndim vertices already
// evaluated): 1 converged (a minimum the check confirmed, every row
// determined there, also by the fit's own measure; at the evaluation
// limit, within the check's own budget), 2 not converged (the evaluations
// used up, a point where the fitted points leave rows undetermined, no
// minimum reached, or no trustworthy point), 3 stopped; why it ended and
// what the check found is recorded in problem.outcome, with the result that
// goes with it. The problem, with its outcome, is also kept as the last fit
// problem.
int simplexSearch(FitProblem& problem);

// The problem of the search that ended last (its outcome included), until
// the next search starts or forgetLastFit.
const FitProblem& lastFitProblem();
// Forgets its outcome: a fit's start simplex does, so that no fit reads
// another's.
void forgetLastFit();

// The engine's evaluation of a column (sumofsquares); while the engine's
// own search runs, a stop seen before it scores the column HUGE_VAL instead.
void evaluateColumn(int column);

// First column (from 0) with the lowest objective.
int firstLowestColumn();

}  // namespace ivale
