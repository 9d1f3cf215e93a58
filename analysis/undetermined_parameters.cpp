// Parameters the variance parabola and the Lorentzian spectrum leave
// undetermined (see undetermined_parameters.h).
#include "analysis/undetermined_parameters.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "analysis/fit_models.h"
#include "fitlimits/fit_contexts.h"
#include "shared/simplex_work_area.h"

namespace ivale {

namespace {

struct Range {
    double lo = 0.0, hi = 0.0;
    double span() const { return hi - lo; }
};

Range rangeOfRow(int row) {
    const int n = fitPointsInUse();
    Range r;
    if (n == 0) return r;
    r.lo = r.hi = fitarray[row][0];
    for (int i = 1; i < n; i++) {
        r.lo = std::min(r.lo, static_cast<double>(fitarray[row][i]));
        r.hi = std::max(r.hi, static_cast<double>(fitarray[row][i]));
    }
    return r;
}

// Lowest positive and highest frequency of the fitted points.
Range frequencies() {
    const int n = fitPointsInUse();
    Range r{HUGE_VAL, 0.0};
    for (int i = 0; i < n; i++) {
        const double f = fitarray[0][i];
        if (f > 0.0) r.lo = std::min(r.lo, f);
        r.hi = std::max(r.hi, f);
    }
    return r;
}

double parabolaBend(int column) {
    const double span = rangeOfRow(0).span();
    return span * span / (4.0 * std::fabs(vertex[2][column]));
}

std::string named(int row) { return fitRowName(-8, row); }

// What the fitted spectrum resolves: the spacing of single-precision values
// at its largest.
double spectrumResolution() {
    const Range y = rangeOfRow(1);
    return FLT_EPSILON * std::max(std::fabs(y.lo), std::fabs(y.hi));
}

// The Lorentzian of corner row `row` adds less than the spectrum resolves
// at any point (its G(0), the row after the corner, below that): its corner
// is beyond what the spectrum determines.
bool vanished(int column, int row) { return std::fabs(vertex[row + 1][column]) < spectrumResolution(); }

std::string format(const char* pattern, double a, double b) {
    char text[300];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

UndeterminedParameter undeterminedParabolaParameter(int column) {
    const double spread = rangeOfRow(1).span();
    if (!(spread > 0.0) || fitPointsInUse() < 3) return {};   // flat points: nothing to bend
    if (parabolaBend(column) >= PARABOLA_FLAT_FRACTION * spread) return {};
    return {2, 0};
}

UndeterminedParameter undeterminedLorentzianParameter(int column) {
    const Range f = frequencies();
    if (!(f.hi > 0.0)) return {};
    const int last = TWOCOMPONENTLORENTZIAN ? 3 : 1;
    for (int row = 1; row <= last; row += 2) {
        const double fc = std::fabs(vertex[row][column]);
        if (!(fc * CORNER_BEYOND_FACTOR >= f.lo && fc <= CORNER_BEYOND_FACTOR * f.hi)) return {row, 0};
    }
    if (TWOCOMPONENTLORENTZIAN) {
        for (int row = 1; row <= 3; row += 2)
            if (vanished(column, row)) return {row, 0};
        const double a = std::fabs(vertex[1][column]), b = std::fabs(vertex[3][column]);
        if (std::fabs(a - b) <= CORNERS_EQUAL_FRACTION * std::max(a, b)) return {3, 1};
    }
    return {};
}

std::string undeterminedParabolaText(int column) {
    if (!undeterminedParabolaParameter(column)) return "";
    return fitRowName(-7, 2) +
           format(" of %.4g leaves the parabola a straight line over the fitted currents (a bend of %.3g pA2), "
                  "beyond what they determine",
                  vertex[2][column], parabolaBend(column));
}

std::string undeterminedLorentzianText(int column) {
    const UndeterminedParameter u = undeterminedLorentzianParameter(column);
    if (!u) return "";
    const double fc = std::fabs(vertex[u.row][column]);
    if (u.sameAs)
        return named(u.sameAs) + " and " + named(u.row) +
               format(" equal (%.4g and %.4g kHz): the two components cannot be told apart",
                      std::fabs(vertex[u.sameAs][column]), fc);
    const Range f = frequencies();
    if (fc * CORNER_BEYOND_FACTOR >= f.lo && fc <= CORNER_BEYOND_FACTOR * f.hi) {
        char text[300];
        std::snprintf(text, sizeof text,
                      " of %.4g kHz belongs to a component of G(0) %.3g, below what the spectrum resolves (%.3g), "
                      "beyond what the spectrum determines",
                      fc, std::fabs(vertex[u.row + 1][column]), spectrumResolution());
        return named(u.row) + text;
    }
    if (fc < f.hi)
        return named(u.row) + format(" of %.4g kHz lies far below the lowest fitted frequency (%.4g kHz), beyond "
                                     "what the spectrum determines",
                                     fc, f.lo);
    return named(u.row) + format(" of %.4g kHz lies far above the highest fitted frequency (%.4g kHz), beyond what "
                                 "the spectrum determines",
                                 fc, f.hi);
}

}  // namespace ivale
