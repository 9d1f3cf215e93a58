// Sums of squares of fitted data in double: about their mean, the floor
// their own single-precision rounding sets, and the goodness of a fit.
#pragma once

namespace ivale {

// Floor of a least-squares objective on `n` data values: the sum of squares
// of their own rounding, (FLT_EPSILON y)^2 summed, below which single
// precision data tell no fit from another. It scales with the data, and an
// offset raises it only as far as it coarsens the data themselves (at 1e7
// times the noise to about the noise's own sum of squares).
double dataSumOfSquaresFloor(const float* data, int n);
// Sum of squares of `n` data values about their own mean (in double).
double dataSumOfSquaresAboutMean(const float* data, int n);
// Goodness of fit 1 - fitSquares / total of a fit whose points have the sum
// of squares `total` about their mean. Flat points (total 0) leave it
// undefined: it is then 0, as it is for an undefined sum of squares; a fit
// far worse than the mean gets the lowest float, never -inf.
float goodnessOfFit(double fitSquares, double total);

}  // namespace ivale
