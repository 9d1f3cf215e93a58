// Starts of the exponential fits that leave a degenerate-looking point (see
// exponential_starts.h).
#include "analysis/exponential_starts.h"

#include <cmath>
#include <vector>

#include "analysis/fit_problem.h"
#include "analysis/fit_settings.h"

namespace ivale {

namespace {

// The fitted points' exponentials e^(-(x - x0) / tau) for each time
// constant of the grid, centred on their means, and their products with one
// another and with the centred data: what the least squares of every set of
// time constants are made of.
struct ExponentialGrid {
    double tau[EXPONENTIAL_START_GRID] = {};
    double mean[EXPONENTIAL_START_GRID] = {};
    double gram[EXPONENTIAL_START_GRID][EXPONENTIAL_START_GRID] = {};
    double toData[EXPONENTIAL_START_GRID] = {};
    double dataMean = 0.0;
    double dataSquares = 0.0;

    ExponentialGrid(const FitPoints& points, double spacing, double span) {
        const int n = points.size();
        const float* x = points.x.data();
        const float* y = points.y.data();
        const double lo = spacing / 4.0, hi = 4.0 * span;
        for (int i = 0; i < n; ++i) dataMean += y[i];
        dataMean /= n;
        std::vector<double> data(n);
        for (int i = 0; i < n; ++i) {
            data[i] = y[i] - dataMean;
            dataSquares += data[i] * data[i];
        }
        std::vector<std::vector<double>> column(EXPONENTIAL_START_GRID, std::vector<double>(n));
        for (int g = 0; g < EXPONENTIAL_START_GRID; ++g) {
            tau[g] = lo * std::pow(hi / lo, static_cast<double>(g) / (EXPONENTIAL_START_GRID - 1));
            for (int i = 0; i < n; ++i) {
                column[g][i] = std::exp(-(static_cast<double>(x[i]) - x[0]) / tau[g]);
                mean[g] += column[g][i];
            }
            mean[g] /= n;
            for (int i = 0; i < n; ++i) column[g][i] -= mean[g];
            for (int i = 0; i < n; ++i) toData[g] += column[g][i] * data[i];
        }
        for (int g = 0; g < EXPONENTIAL_START_GRID; ++g)
            for (int h = 0; h <= g; ++h) {
                double sum = 0.0;
                for (int i = 0; i < n; ++i) sum += column[g][i] * column[h][i];
                gram[g][h] = gram[h][g] = sum;
            }
    }
};

// A start of the context's rows with its sum of squares.
struct Candidate {
    double squares = HUGE_VAL;
    double row[6] = {};
};

bool withinLimits(const FitSettings& settings, const Candidate& c, int rows) {
    if (!settings.limitsOn) return true;
    for (int p = 1; p <= rows; ++p) {
        double lo = 0.0, hi = 0.0;
        if (settings.range(p, lo, hi) && (c.row[p] < lo || c.row[p] > hi)) return false;
    }
    return true;
}

void keepLower(const FitSettings& settings, Candidate& best, const Candidate& c, int rows) {
    if (std::isfinite(c.squares) && c.squares < best.squares && withinLimits(settings, c, rows)) best = c;
}

// One exponential: A e + C (code 1), or A (1 - e) + C = -A e + (A + C)
// (code 3).
Candidate bestSingle(const FitSettings& settings, const ExponentialGrid& grid, bool rising) {
    Candidate best;
    for (int g = 0; g < EXPONENTIAL_START_GRID; ++g) {
        const double G = grid.gram[g][g];
        if (!(G > 0.0)) continue;
        const double a = grid.toData[g] / G;
        const double c = grid.dataMean - a * grid.mean[g];
        Candidate k;
        k.squares = grid.dataSquares - a * grid.toData[g];
        k.row[1] = rising ? -a : a;
        k.row[2] = grid.tau[g];
        k.row[3] = rising ? c + a : c;
        keepLower(settings, best, k, 3);
    }
    return best;
}

// Two exponentials A1 e1 + A2 e2 + C, their time constants apart.
Candidate bestPair(const FitSettings& settings, const ExponentialGrid& grid) {
    Candidate best;
    for (int g = 0; g < EXPONENTIAL_START_GRID; ++g)
        for (int h = g + 1; h < EXPONENTIAL_START_GRID; ++h) {
            const double gg = grid.gram[g][g], hh = grid.gram[h][h], gh = grid.gram[g][h];
            const double det = gg * hh - gh * gh;
            if (!(det > 1e-9 * gg * hh)) continue;   // the two exponentials alike over the points
            const double rg = grid.toData[g], rh = grid.toData[h];
            const double ag = (hh * rg - gh * rh) / det, ah = (gg * rh - gh * rg) / det;
            Candidate k;
            k.squares = grid.dataSquares - (ag * rg + ah * rh);
            k.row[1] = ag;
            k.row[2] = grid.tau[g];
            k.row[3] = ah;
            k.row[4] = grid.tau[h];
            k.row[5] = grid.dataMean - ag * grid.mean[g] - ah * grid.mean[h];
            keepLower(settings, best, k, 5);
        }
    return best;
}

}  // namespace

bool exponentialLeavingStart(int code, const FitPoints& points, const FitSettings& settings, std::span<double> start) {
    if (code < 1 || code > 3) return false;
    const int rows = code == 2 ? 5 : 3;
    if (static_cast<int>(start.size()) != rows) return false;
    for (int p = 1; p <= rows; ++p)
        if (settings.held(p)) return false;
    const int n = points.size();
    if (n < rows + 1) return false;
    const double span = points.span();
    if (!(span > 0.0)) return false;
    const ExponentialGrid grid(points, span / (n - 1), span);
    const Candidate best = code == 2 ? bestPair(settings, grid) : bestSingle(settings, grid, code == 3);
    if (!std::isfinite(best.squares)) return false;
    for (int p = 1; p <= rows; ++p) start[p - 1] = best.row[p];
    return true;
}

}  // namespace ivale
