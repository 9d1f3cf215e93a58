/*
 * Works out, in double, the floor set by single-precision rounding of the data, their sum of
 * squares about the mean, and the goodness of fit from the two sums.
 */
#include "analysis/sums_of_squares.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ivale {

double dataSumOfSquaresFloor(const float* data, int n) {
    constexpr double resolution = std::numeric_limits<float>::epsilon();
    double sum = 0.0;
    for (int i = 0; i < n; i++) sum += static_cast<double>(data[i]) * data[i];
    return resolution * resolution * sum;
}

float goodnessOfFit(double fitSquares, double total) {
    if (!(total > 0.0) || std::isnan(fitSquares)) return 0.0f;
    const double goodness = 1.0 - fitSquares / total;
    // The clamp keeps the float cast finite: with total 1 and fitSquares 1e40 the goodness is
    // about -1e40, beyond float range, so the lowest float is returned.
    return static_cast<float>(std::max(goodness, -static_cast<double>(std::numeric_limits<float>::max())));
}

double dataSumOfSquaresAboutMean(const float* data, int n) {
    if (n <= 0) return 0.0;
    double mean = 0.0;
    for (int i = 0; i < n; i++) mean += data[i];
    mean /= n;
    double total = 0.0;
    for (int i = 0; i < n; i++) total += (data[i] - mean) * (data[i] - mean);
    return total;
}

}  // namespace ivale
