// Linear least squares with what the points determine: the solution of
// A x = b, the condition number of A, and the standard errors of x.
#pragma once

#include <cmath>
#include <vector>

namespace ivale {

// A condition number of the design, its columns scaled to unit length,
// above which a combination of its parameters is not determined by the
// points whatever their scatter (the rule of the check of a fit's minimum,
// engine/minimum_check.h).
constexpr double UNDETERMINED_CONDITION = 1e5;

struct LinearLeastSquares {
    std::vector<double> x;               // the solution (minimum norm where A is singular)
    std::vector<double> standardError;   // of each x, from the residual variance
    double condition = HUGE_VAL;         // of A with unit columns; HUGE_VAL for a zero column or rank below n
    bool determined() const { return condition <= UNDETERMINED_CONDITION; }
};

// A is m x n, row by row, m > n. By the singular values of A with its
// columns scaled to unit length. The residual variance is the sum of
// squared residuals over m - n, at least `varianceFloor` (the data's own
// rounding).
LinearLeastSquares linearLeastSquares(const std::vector<double>& a, int m, int n, const std::vector<double>& b,
                                      double varianceFloor = 0.0);

}  // namespace ivale
