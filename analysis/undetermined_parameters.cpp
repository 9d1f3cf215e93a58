// Parameters the variance parabola and the Lorentzian spectrum leave
// undetermined (see undetermined_parameters.h).
#include "analysis/undetermined_parameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "analysis/fit_problem.h"
#include "fitlimits/fit_contexts.h"

namespace ivale {

namespace {

// Closed interval of values; the default {0, 0} has span 0.
struct Range {
    double lo = 0.0, hi = 0.0;
    double span() const { return hi - lo; }
};

// Smallest and largest of the values, widened to double. An empty vector gives {0, 0}, so span 0.
// For example, {3, -1, 2} gives lo -1, hi 3 and span 4.
Range rangeOf(const std::vector<float>& values) {
    const int n = static_cast<int>(values.size());
    Range r;
    if (n == 0) return r;
    r.lo = r.hi = values[0];
    for (int i = 1; i < n; i++) {
        r.lo = std::min(r.lo, static_cast<double>(values[i]));
        r.hi = std::max(r.hi, static_cast<double>(values[i]));
    }
    return r;
}

// Lowest positive and highest frequency of the fitted points.
Range frequencies(const FitPoints& points) {
    // lo starts at HUGE_VAL so that the first positive frequency replaces it. hi starts at 0, so
    // it is never negative. With no positive frequency, lo stays HUGE_VAL and hi stays 0, a case
    // the Lorentzian check turns away through f.hi.
    Range r{HUGE_VAL, 0.0};
    for (float value : points.x) {
        const double f = value;
        if (f > 0.0) r.lo = std::min(r.lo, f);
        r.hi = std::max(r.hi, f);
    }
    return r;
}

// Currents spanning 10 with x[1] = 500 give 100 / 2000 = 0.05. With a nonzero span and x[1] = 0
// the bend is infinite, so a zero N never counts as flat.
double parabolaBend(const FitPoints& points, std::span<const double> x) {
    const double span = rangeOf(points.x).span();
    return span * span / (4.0 * std::fabs(x[1]));
}

// Row names of fit context -8, the Lorentzian spectrum.
std::string named(int row) { return fitRowName(-8, row); }

// What the fitted spectrum resolves: the spacing of single-precision values
// at its largest.
double spectrumResolution(const FitPoints& points) {
    // For example, a spectrum running from -2e-3 to 4e-3 gives 4e-3 times FLT_EPSILON (about
    // 1.19e-7), which is about 4.8e-10.
    const Range y = rangeOf(points.y);
    return FLT_EPSILON * std::max(std::fabs(y.lo), std::fabs(y.hi));
}

// The Lorentzian of corner row `row` adds less than the spectrum resolves
// at any point (its G(0), the row after the corner, below that): its corner
// is beyond what the spectrum determines.
bool vanished(const FitPoints& points, std::span<const double> x, int row) {
    // Corner rows are 1 and 3, the corner sitting at x[row - 1]. x[row] is therefore the G(0) that
    // follows it.
    return std::fabs(x[row]) < spectrumResolution(points);
}

std::string format(const char* pattern, double a, double b) {
    // snprintf cuts text longer than 299 characters instead of running past the buffer.
    char text[300];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

UndeterminedParameter undeterminedParabolaParameter(const FitPoints& points, std::span<const double> x) {
    // The spread of the fitted variances is the scale the bend is judged against.
    const double spread = rangeOf(points.y).span();
    if (!(spread > 0.0) || points.size() < 3) return {};   // flat points: nothing to bend
    // For example, a spread of 20 sets the threshold at 0.1. A bend of 0.05 lies below it, so row
    // 2 (N) is reported, with sameAs 0.
    if (parabolaBend(points, x) >= PARABOLA_FLAT_FRACTION * spread) return {};
    return {2, 0};
}

UndeterminedParameter undeterminedLorentzianParameter(const FitPoints& points, bool two, std::span<const double> x) {
    const Range f = frequencies(points);
    // No positive frequency means no range to judge corners against, so nothing is reported.
    if (!(f.hi > 0.0)) return {};
    // With one component only row 1 is checked; with two, rows 1 and 3 are checked, in that order.
    const int last = two ? 3 : 1;
    for (int row = 1; row <= last; row += 2) {
        const double fc = std::fabs(x[row - 1]);
        // The corner must lie within [f.lo / 10, 10 f.hi]. The test is negated so that a NaN
        // corner also counts as undetermined. For example, with f from 0.01 to 5 kHz, a corner of
        // 0.0005 lies below 0.001 and row 1 is returned.
        if (!(fc * CORNER_BEYOND_FACTOR >= f.lo && fc <= CORNER_BEYOND_FACTOR * f.hi)) return {row, 0};
    }
    if (two) {
        // A component too small to resolve is reported before the two corners are compared.
        for (int row = 1; row <= 3; row += 2)
            if (vanished(points, x, row)) return {row, 0};
        const double a = std::fabs(x[0]), b = std::fabs(x[2]);
        // Corners 2.00 and 2.01 differ by 0.01, which is within 0.01 x 2.01. Row 3 is then
        // returned with sameAs 1, naming the second corner as the one that cannot be told from the
        // first.
        if (std::fabs(a - b) <= CORNERS_EQUAL_FRACTION * std::max(a, b)) return {3, 1};
    }
    return {};
}

std::string undeterminedParabolaText(const FitPoints& points, std::span<const double> x) {
    if (!undeterminedParabolaParameter(points, x)) return "";
    return fitRowName(-7, 2) +
           format(" of %.4g leaves the parabola a straight line over the fitted currents (a bend of %.3g pA2), "
                  "beyond what they determine",
                  x[1], parabolaBend(points, x));
}

std::string undeterminedLorentzianText(const FitPoints& points, bool two, std::span<const double> x) {
    const UndeterminedParameter u = undeterminedLorentzianParameter(points, two, x);
    if (!u) return "";
    // The reported corner, taken from the row the check returned.
    const double fc = std::fabs(x[u.row - 1]);
    if (u.sameAs)
        return named(u.sameAs) + " and " + named(u.row) +
               format(" equal (%.4g and %.4g kHz): the two components cannot be told apart",
                      std::fabs(x[u.sameAs - 1]), fc);
    const Range f = frequencies(points);
    // A corner inside the fitted range can only have been reported by vanished, so the text names
    // the small G(0) of that component.
    if (fc * CORNER_BEYOND_FACTOR >= f.lo && fc <= CORNER_BEYOND_FACTOR * f.hi) {
        char text[300];
        std::snprintf(text, sizeof text,
                      " of %.4g kHz belongs to a component of G(0) %.3g, below what the spectrum resolves (%.3g), "
                      "beyond what the spectrum determines",
                      fc, std::fabs(x[u.row]), spectrumResolution(points));
        return named(u.row) + text;
    }
    // Outside the range, a corner below f.hi must lie below f.lo / 10. Any other corner lies above
    // 10 f.hi.
    if (fc < f.hi)
        return named(u.row) + format(" of %.4g kHz lies far below the lowest fitted frequency (%.4g kHz), beyond "
                                     "what the spectrum determines",
                                     fc, f.lo);
    return named(u.row) + format(" of %.4g kHz lies far above the highest fitted frequency (%.4g kHz), beyond what "
                                 "the spectrum determines",
                                 fc, f.hi);
}

}  // namespace ivale
