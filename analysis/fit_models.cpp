// Model functions of the curve fits (response exponentials, Hill curve,
// variance and spectrum models).
#include "analysis/fit_models.h"

#include <cmath>
#include <limits>

#include "analysis/simplex.h"
#include "shared/rc_state.h"

namespace ivale {

double var_voltage = 0.1;
int BASEVARFIT = 0;
int TWOCOMPONENTLORENTZIAN = 0;

namespace {

// A time constant at or below 0 is made positive in the column itself.
double positiveTimeConstant(int row, int column) {
    if (vertex[row][column] <= 0.0) vertex[row][column] = std::fabs(vertex[row][column]);
    return vertex[row][column];
}

}  // namespace


void func1(int column) {
    const double a = vertex[1][column];
    const double tau = positiveTimeConstant(2, column);
    const double c = vertex[3][column];
    exponentialSum(1, &a, &tau, c, fitPointsInUse());
}

void func2(int column) {
    const double a1 = vertex[1][column];
    const double tau1v = positiveTimeConstant(2, column);
    const double a2 = vertex[3][column];
    const double tau2v = positiveTimeConstant(4, column);
    const double c = vertex[5][column];
    const double amplitudes[2] = {a1, a2};
    const double taus[2] = {tau1v, tau2v};
    exponentialSum(2, amplitudes, taus, c, fitPointsInUse());
}

void funcassoc(int column) {
    const double a = vertex[1][column];
    const double k = positiveTimeConstant(2, column);
    const double c = vertex[3][column];
    const double x0 = fitarray[0][0];
    const int n = fitPointsInUse();
    for (int i = 0; i < n; i++)
        setFitModel(i, a * (1.0 - std::exp(-(fitarray[0][i] - x0) / k)) + c);
}

void DR_func(int column) {
    const double ec50 = vertex[1][column];
    const double slope = vertex[2][column];
    const double maximum = vertex[3][column];
    const double minimum = vertex[4][column];
    const double span = std::fabs(maximum - minimum);
    // At x = 0 the ratio of the point before is used again; before any point
    // the ratio is taken as infinite, which gives the limit of the curve at
    // zero concentration (Min for a positive slope).
    double ratio = std::numeric_limits<double>::infinity();
    const int n = fitPointsInUse();
    for (int i = 0; i < n; i++) {
        const double x = fitarray[0][i];
        if (x != 0.0) ratio = ec50 / x;
        setFitModel(i, minimum + span / (1.0 + std::pow(ratio, slope)));
    }
}

void varfunc(int column) {
    const double sum = vertex[1][column] + vertex[2][column] + vertex[3][column];
    if (VAR_POPEN_CONTROL == 1 || (VAR_POPEN_CONTROL == 2 && sum > 1.0)) {
        for (int p = 1; p <= 3; p++) vertex[p][column] /= sum;
    }
    const double p1 = vertex[1][column], p2 = vertex[2][column], p3 = vertex[3][column];
    const double g1 = vertex[5][column], g2 = vertex[6][column], g3 = vertex[7][column];
    const double channels = vertex[8][column];
    const double second = p1 * g1 * g1 + p2 * g2 * g2 + p3 * g3 * g3;
    const double first = p1 * g1 + p2 * g2 + p3 * g3;
    const double scale = channels * var_voltage * var_voltage;
    const int n = fitPointsInUse();
    for (int i = 0; i < n; i++) {
        const double x = fitarray[0][i];
        const double mean = x * first;
        setFitModel(i, scale * (x * second - mean * mean));
    }
}

void varfunc1(int column) {
    if (vertex[2][column] == 0.0) vertex[2][column] = 1.0;
    const double current = vertex[1][column];
    const double channels = vertex[2][column];
    const double base = BASEVARFIT ? vertex[3][column] : 0.0;
    const int n = fitPointsInUse();
    for (int i = 0; i < n; i++) {
        const double x = fitarray[0][i];
        setFitModel(i, x * current - x * x / channels + base);
    }
}

void Lorentzfunc(int column) {
    const double fc1 = vertex[1][column], g1 = vertex[2][column];
    const double fc2 = vertex[3][column], g2 = vertex[4][column];
    const int n = fitPointsInUse();
    for (int i = 0; i < n; i++) {
        const double x2 = static_cast<double>(fitarray[0][i]) * fitarray[0][i];
        double value = g1 / (1.0 + x2 / (fc1 * fc1));
        if (TWOCOMPONENTLORENTZIAN) value += g2 / (1.0 + x2 / (fc2 * fc2));
        setFitModel(i, value);
    }
}

}  // namespace ivale
