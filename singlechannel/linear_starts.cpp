// Starts of the variance-parabola and Lorentzian-spectrum fits from the
// linear part of their models (see linear_starts.h).
#include "singlechannel/linear_starts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "analysis/undetermined_parameters.h"
#include "engine/linear_least_squares.h"
#include "fitlimits/fit_limit_tables.h"

namespace ivale {

namespace {

// Corners per decade of the grid of the Lorentzian start.
constexpr int CORNERS_PER_DECADE = 10;

bool anyHeld(int rows) {
    if (!FIXED) return false;
    for (int p = 1; p <= rows; p++)
        if (fixedvar[p]) return true;
    return false;
}

bool insideLimits(const double* x, int rows) {
    if (!FITLIMITS) return true;
    for (int p = 1; p <= rows; p++) {
        const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
        if (lo < hi && (x[p] < lo || x[p] > hi)) return false;
    }
    return true;
}

// Sum of squares of the loaded points about the model `model` (in double,
// the data as stored).
template <typename Model>
double squaresAbout(Model model) {
    const int n = fitPointsInUse();
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        const double r = model(static_cast<double>(fitarray[0][i])) - fitarray[1][i];
        sum += r * r;
    }
    return sum;
}

// Lower than `squares` by more than the fit's tolerance.
bool lowerBeyondTolerance(double candidate, double squares) {
    const int n = fitPointsInUse();
    return candidate < squares &&
           simplexSpread(squares, candidate, dataSumOfSquaresFloor(fitarray[1], n)) > fractolerance;
}

// ------------------------------------------------------------ parabola
}  // namespace

ParabolaPoint parabolaLeastSquares() {
    ParabolaPoint point;
    const int n = fitPointsInUse();
    const int rows = BASEVARFIT ? 3 : 2;
    // A held channel count leaves nothing of N to judge; a held unitary
    // current or baseline takes its part of the model off the data, and the
    // rest is still linear in the others.
    auto held = [&](int p) { return FIXED && fixedvar[p] != 0; };
    if (held(2)) return point;
    int columns[3] = {}, k = 0;
    for (int p = 1; p <= rows; p++)
        if (!held(p)) columns[k++] = p;
    if (n <= k) return point;
    const double heldCurrent = held(1) ? fvparameters[1] : 0.0;
    const double heldBaseline = BASEVARFIT && held(3) ? fvparameters[3] : 0.0;
    std::vector<double> a(static_cast<std::size_t>(n) * k), y(n);
    double largest = 0.0;
    for (int i = 0; i < n; i++) {
        const double I = fitarray[0][i];
        const double row[4] = {0.0, I, -I * I, 1.0};
        for (int j = 0; j < k; j++) a[static_cast<std::size_t>(i) * k + j] = row[columns[j]];
        y[i] = fitarray[1][i] - heldCurrent * I - heldBaseline;
        largest = std::max(largest, std::fabs(static_cast<double>(fitarray[1][i])));
    }
    // The variances are single precision: their scatter is never below
    // their rounding.
    const double rounding = std::numeric_limits<float>::epsilon() * largest;
    const LinearLeastSquares fit = linearLeastSquares(a, n, k, y, rounding * rounding);
    if (!std::isfinite(fit.condition)) return point;
    point.made = true;
    point.current = heldCurrent;
    point.baseline = heldBaseline;
    for (int j = 0; j < k; j++) {
        if (columns[j] == 1) point.current = fit.x[j];
        if (columns[j] == 3) point.baseline = fit.x[j];
        if (columns[j] == 2) {
            point.inverseNumber = fit.x[j];
            point.inverseNumberError = fit.standardError[j];
        }
    }
    point.determined = fit.determined();
    return point;
}

namespace {

bool parabolaStart(double squares) {
    const int n = fitPointsInUse();
    const int k = BASEVARFIT ? 3 : 2;
    if (n <= k) return false;
    // Held parameters stay as they are held (ParabolaPoint takes them).
    const ParabolaPoint x = parabolaLeastSquares();
    if (!x.made || !(x.inverseNumber != 0.0) || !std::isfinite(x.current) || !std::isfinite(x.inverseNumber))
        return false;
    // The seeds are single precision: the start is what they hold.
    const float current = static_cast<float>(x.current), number = static_cast<float>(1.0 / x.inverseNumber);
    const float baseline = BASEVARFIT ? static_cast<float>(x.baseline) : var_baseline;
    const double point[4] = {0.0, current, number, baseline};
    if (!std::isfinite(number) || !insideLimits(point, k)) return false;
    const double candidate = squaresAbout([&](double I) {
        return I * current - I * I / number + (BASEVARFIT ? static_cast<double>(baseline) : 0.0);
    });
    if (!lowerBeyondTolerance(candidate, squares)) return false;
    var_current = current;
    var_number = number;
    var_baseline = baseline;
    return true;
}

// ------------------------------------------------------------ Lorentzians
// Corners of the grid for row p: CORNERS_PER_DECADE a decade over the
// fitted frequencies, within the row's limits.
std::vector<double> cornerGrid(int p, double fLow, double fHigh) {
    double lo = fLow, hi = fHigh;
    if (FITLIMITS && hiloparameter[p][0] < hiloparameter[p][1]) {
        lo = std::max(lo, hiloparameter[p][0]);
        hi = std::min(hi, hiloparameter[p][1]);
    }
    std::vector<double> grid;
    if (!(lo > 0.0 && hi >= lo)) return grid;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::log10(hi / lo) * CORNERS_PER_DECADE)));
    for (int s = 0; s <= steps; s++) grid.push_back(lo * std::pow(hi / lo, static_cast<double>(s) / steps));
    return grid;
}

struct Basis {
    std::vector<double> values;   // 1 / (1 + (f / fc)^2) at every point
    double squares = 0.0;         // their sum of squares
    double withData = 0.0;        // their products with the data, summed
};

Basis basisOf(double corner) {
    const int n = fitPointsInUse();
    Basis b;
    b.values.resize(n);
    for (int i = 0; i < n; i++) {
        const double u = fitarray[0][i] / corner;
        b.values[i] = 1.0 / (1.0 + u * u);
        b.squares += b.values[i] * b.values[i];
        b.withData += b.values[i] * fitarray[1][i];
    }
    return b;
}

bool lorentzianStart(double squares) {
    const int n = fitPointsInUse();
    const bool two = TWOCOMPONENTLORENTZIAN != 0;
    const int k = two ? 4 : 2;
    if (n <= k || anyHeld(k)) return false;
    double fLow = HUGE_VAL, fHigh = 0.0;
    for (int i = 0; i < n; i++) {
        const double f = fitarray[0][i];
        if (f > 0.0) fLow = std::min(fLow, f);
        fHigh = std::max(fHigh, f);
    }
    if (!(fHigh > 0.0)) return false;
    const std::vector<double> first = cornerGrid(1, fLow, fHigh);
    const std::vector<double> second = two ? cornerGrid(3, fLow, fHigh) : std::vector<double>{};
    std::vector<Basis> basesFirst, basesSecond;
    for (double c : first) basesFirst.push_back(basisOf(c));
    for (double c : second) basesSecond.push_back(basisOf(c));
    // The G(0)s of each corner pair solve the 2 x 2 normal equations; only
    // positive ones make a start of two components. Pairs are ranked by the
    // fall of the sum of squares below that of the data, G' B'y.
    double bestFall = 0.0, best[5] = {};
    for (std::size_t a = 0; a < first.size(); a++) {
        const Basis& p = basesFirst[a];
        if (!two) {
            const double g = p.withData / p.squares;
            if (g > 0.0 && g * p.withData > bestFall) {
                bestFall = g * p.withData;
                best[1] = first[a];
                best[2] = g;
            }
            continue;
        }
        for (std::size_t b = 0; b < second.size(); b++) {
            if (!(second[b] > first[a])) continue;
            const Basis& q = basesSecond[b];
            double cross = 0.0;
            for (int i = 0; i < n; i++) cross += p.values[i] * q.values[i];
            const double det = p.squares * q.squares - cross * cross;
            if (!(det > 1e-9 * p.squares * q.squares)) continue;   // the two shapes alike
            const double g1 = (p.withData * q.squares - q.withData * cross) / det;
            const double g2 = (q.withData * p.squares - p.withData * cross) / det;
            const double fall = g1 * p.withData + g2 * q.withData;
            if (g1 > 0.0 && g2 > 0.0 && fall > bestFall) {
                bestFall = fall;
                best[1] = first[a];
                best[2] = g1;
                best[3] = second[b];
                best[4] = g2;
            }
        }
    }
    if (!(bestFall > 0.0)) return false;
    float start[5] = {0.0f};
    double point[5] = {0.0};
    for (int p = 1; p <= k; p++) point[p] = start[p] = static_cast<float>(best[p]);
    if (!insideLimits(point, k)) return false;
    const double candidate = squaresAbout([&](double f) {
        double value = start[2] / (1.0 + (f / start[1]) * (f / start[1]));
        if (two) value += start[4] / (1.0 + (f / start[3]) * (f / start[3]));
        return value;
    });
    if (!lowerBeyondTolerance(candidate, squares)) return false;
    f_cutoff1 = start[1];
    f_gzero1 = start[2];
    if (two) {
        f_cutoff2 = start[3];
        f_gzero2 = start[4];
    }
    return true;
}

}  // namespace

bool betterLinearStart(int code, double squares) {
    if (code == -7) return parabolaStart(squares);
    if (code == -8) return lorentzianStart(squares);
    return false;
}

}  // namespace ivale
