// Maximum-likelihood fit of one to six exponential components to the open or
// closed times inside the fit range [sc_xmin, sc_xmax], through the simplex
// search (engine/simplex_search.h), and the drawing of the fitted
// distribution.
//
// Fit variables of a point for k used components: row 1 tau 1, then rows
// 2i - 2 (area of component i - 1) and 2i - 1 (tau i) for i = 2..k, 2k - 1
// rows in all (row r at index r - 1). The last area is 100 minus the others.
#pragma once

#include <span>
#include <string>

#include "analysis/undetermined_parameters.h"
#include "engine/simplex_search.h"

namespace ivale {

// The fitted list by i_workinghistogram (0 open, 1 closed times) and its
// count; null for any other value.
const float* fittedDwells(int& count);
// Minus the log-likelihood of the parameters of point x: each fitted
// interval t (sc_xmin < t < sc_xmax) adds ln(1000 f(t) / P), f the mixture
// density and P its fraction inside the range; a term below the threshold
// (1e-15 open, 1e-12 closed times) counts as the threshold. Normalises the
// point in place (absolute values, areas summing to at most 100) and sets
// i_scnumfitevents and sc_predictedevents.
double exp_maxlik(std::span<double> x);
// The fit's objective at x, the likelihood's as exp_maxlik's without
// setting its globals: with the limits on, redraws time constants that left
// their range in the limit table just inside it; adds the limit and
// fixed-value penalties.
double sc_sumofsquares(std::span<double> x);
// A component the `fitted` intervals inside the range cannot determine at
// x: two time constants within TAUS_EQUAL_FRACTION of each other (the
// components cannot be told apart), a time constant more than
// UNDETERMINED_SPAN_RATIO times the fit range's end, or one whose component
// leaves less than one of the fitted intervals inside the range (a time
// constant far below the range's start, or an area near 0).
constexpr double TAUS_EQUAL_FRACTION = 0.01;
UndeterminedParameter undeterminedDwellParameter(std::span<const double> x, int fitted);
// The same in words, naming the time constants; empty when none.
std::string undeterminedDwellText(std::span<const double> x, int fitted);
// Start simplex from the panel's components, each point scored.
SimplexStart sc_firstvertex(int run);
// The point x (objective `objective`) read out into the globals and the
// panel.
void sc_extract(std::span<double> x, double objective);
// Draws the distribution of the current components over the fitted
// histogram in the given RGB colour; the 17,000 points stay in fitarray rows
// 0 (x) and 2 (expected count per bin).
void PlotExponentialFit(int color);

}  // namespace ivale
