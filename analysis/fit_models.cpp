// Model functions of the curve fits (response exponentials, Hill curve,
// variance and spectrum models).
#include "analysis/fit_models.h"

#include <cmath>
#include <limits>

#include "shared/rc_state.h"

namespace ivale {

// Model functions that fill m.values at each m.x from the parameter point p, for the response
// exponentials, the rising exponential, the Hill curve, and the variance and spectrum models.
// Several of them write back into p: a time constant at or below 0 becomes its absolute value,
// open probabilities are rescaled, and a zero channel count becomes 1. The search therefore
// continues from the corrected point. ModelSwitches::current reads the global switches at the
// moment it is called.
double var_voltage = 0.1;
int BASEVARFIT = 0;
int TWOCOMPONENTLORENTZIAN = 0;

ModelSwitches ModelSwitches::current() {
    ModelSwitches s;
    s.popenControl = VAR_POPEN_CONTROL;
    s.voltage = var_voltage;
    s.baseline = BASEVARFIT != 0;
    s.twoLorentzians = TWOCOMPONENTLORENTZIAN != 0;
    return s;
}

namespace {

// A time constant at or below 0 is made positive in the point itself.
double positiveTimeConstant(double& tau) {
    // For example, a tau of -3 is stored back into the point as 3.
    if (tau <= 0.0) tau = std::fabs(tau);
    return tau;
}

}  // namespace

void func1(std::span<double> p, CurveModel& m) {
    const double a = p[0];
    const double tau = positiveTimeConstant(p[1]);
    const double c = p[2];
    exponentialSum(1, &a, &tau, c, m);
}

void func2(std::span<double> p, CurveModel& m) {
    const double a1 = p[0];
    const double tau1v = positiveTimeConstant(p[1]);
    const double a2 = p[2];
    const double tau2v = positiveTimeConstant(p[3]);
    const double c = p[4];
    const double amplitudes[2] = {a1, a2};
    const double taus[2] = {tau1v, tau2v};
    exponentialSum(2, amplitudes, taus, c, m);
}

void funcassoc(std::span<double> p, CurveModel& m) {
    const double a = p[0];
    const double k = positiveTimeConstant(p[1]);
    const double c = p[2];
    const int n = m.size();
    if (n == 0) return;
    const double x0 = m.x[0];
    // The curve rises from c at the first point towards a + c, with k acting as a time constant
    // measured from the first x.
    for (int i = 0; i < n; i++) m.values[i] = a * (1.0 - std::exp(-(m.x[i] - x0) / k)) + c;
}

void DR_func(std::span<double> p, CurveModel& m) {
    const double ec50 = p[0];
    const double slope = p[1];
    const double maximum = p[2];
    const double minimum = p[3];
    const double span = std::fabs(maximum - minimum);
    // At x = 0 the ratio of the point before is used again; before any point
    // the ratio is taken as infinite, which gives the limit of the curve at
    // zero concentration (Min for a positive slope).
    double ratio = std::numeric_limits<double>::infinity();
    const int n = m.size();
    for (int i = 0; i < n; i++) {
        const double x = m.x[i];
        if (x != 0.0) ratio = ec50 / x;
        // With ec50 = 10 and x = 10, the ratio is 1 and the value is minimum + span / 2 for any
        // slope. Because span is an absolute difference, swapping maximum and minimum does not
        // flip the curve.
        m.values[i] = minimum + span / (1.0 + std::pow(ratio, slope));
    }
}

void varfunc(std::span<double> p, CurveModel& m) {
    const double sum = p[0] + p[1] + p[2];
    const int control = m.switches.popenControl;
    // Control 1 always rescales the three probabilities to sum to 1, and control 2 rescales them
    // only when they exceed 1. For example, 0.5, 0.4 and 0.3 (sum 1.2) become about 0.417, 0.333
    // and 0.25.
    if (control == 1 || (control == 2 && sum > 1.0)) {
        for (int q = 0; q < 3; q++) p[q] /= sum;
    }
    const double p1 = p[0], p2 = p[1], p3 = p[2];
    // Row 4 (p[3]) does not enter this model. Conductances are read from p[4] to p[6] and the
    // channel count from p[7].
    const double g1 = p[4], g2 = p[5], g3 = p[6];
    const double channels = p[7];
    const double second = p1 * g1 * g1 + p2 * g2 * g2 + p3 * g3 * g3;
    const double first = p1 * g1 + p2 * g2 + p3 * g3;
    const double voltage = m.switches.voltage;
    const double scale = channels * voltage * voltage;
    const int n = m.size();
    for (int i = 0; i < n; i++) {
        const double x = m.x[i];
        const double mean = x * first;
        m.values[i] = scale * (x * second - mean * mean);
    }
}

void varfunc1(std::span<double> p, CurveModel& m) {
    // A channel count of 0 would divide by zero below, so it is set to 1 in the point itself.
    if (p[1] == 0.0) p[1] = 1.0;
    const double current = p[0];
    const double channels = p[1];
    const double base = m.switches.baseline ? p[2] : 0.0;
    const int n = m.size();
    for (int i = 0; i < n; i++) {
        const double x = m.x[i];
        m.values[i] = x * current - x * x / channels + base;
    }
}

void Lorentzfunc(std::span<double> p, CurveModel& m) {
    const double fc1 = p[0], g1 = p[1];
    const bool two = m.switches.twoLorentzians;
    const double fc2 = two ? p[2] : 0.0, g2 = two ? p[3] : 0.0;
    const int n = m.size();
    for (int i = 0; i < n; i++) {
        const double x2 = static_cast<double>(m.x[i]) * m.x[i];
        // Each Lorentzian gives g at x = 0 and g / 2 at x = fc.
        double value = g1 / (1.0 + x2 / (fc1 * fc1));
        if (two) value += g2 / (1.0 + x2 / (fc2 * fc2));
        m.values[i] = value;
    }
}

}  // namespace ivale
