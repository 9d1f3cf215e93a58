// The tests' own local check of the end of a rate fit: Levenberg-Marquardt
// in the logarithms of the free rates, on the residuals of the slots in the
// fit (each trial simulated by the program's objective, the residuals taken
// here from the slot fit arrays), from the rates the model holds. A fit that
// ends at a minimum leaves it nothing to lower; one that stopped short of a
// minimum is lowered at once.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "analysis/simplex.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/wavefit_state.h"
#include "wavefit/rate_objective.h"
#include "wavefit/wave_simplex.h"

namespace ivale::wavefittest {

struct NearbyMinimum {
    double start = 0.0;    // sum of squares at the model's rates
    double lowest = 0.0;   // the lowest the check reached
    int evaluations = 0;   // of the slots' residuals
};

// How the check moves: in the logarithms of the rates or in the rates
// themselves (bounded by their limits, each difference of the Jacobian
// resolved as lowestNearbyBounded says); up to `steps` steps and
// `evaluations` of the residuals (0: no such end).
struct NearbyCheck {
    bool logRates = true;
    int steps = 0;
    int evaluations = 0;
    const double* sizes = nullptr;   // resolved differences: the rates the data were made with
};

inline NearbyMinimum nearbyMinimum(const NearbyCheck& c) {
    const int keptFitting = WAVEFORMFITTING;
    WAVEFORMFITTING = 1;
    const FreeRates free = collectFreeRates();
    const int m = free.size();
    NearbyMinimum found;
    auto rateOf = [&c](double p) { return c.logRates ? std::exp(p) : p; };
    auto residuals = [&](const Eigen::VectorXd& p) {
        ++found.evaluations;
        std::vector<double> x(m);
        for (int d = 1; d <= m; ++d) x[d - 1] = rateOf(p(d - 1));
        wave_func(free, x);
        std::vector<double> r;
        for (int n = 1; n <= NUM_SLOTS; ++n)
            if (i_numcurves_to_fit[n])
                for (int i = 0; i < i_wavefitnumplotpts[n]; ++i)
                    r.push_back(static_cast<double>(fp_fitarray[n][2][i]) - fp_fitarray[n][1][i]);
        return Eigen::VectorXd(Eigen::Map<Eigen::VectorXd>(r.data(), static_cast<Eigen::Index>(r.size())));
    };
    Eigen::VectorXd start(m), lower(m), upper(m);
    for (int d = 1; d <= m; ++d) {
        const double rate = free.values[d - 1];
        start(d - 1) = c.logRates ? std::log(rate) : rate;
        const bool bounded = !c.logRates && WAVE_FITLIMITS;
        lower(d - 1) = bounded ? wave_hiloparameter[free.rows[d - 1]][0] : -HUGE_VAL;
        upper(d - 1) = bounded ? wave_hiloparameter[free.rows[d - 1]][1] : HUGE_VAL;
    }
    auto spent = [&] { return c.evaluations > 0 && found.evaluations >= c.evaluations; };
    // The difference of parameter j: a fixed step in the logarithm, or a
    // step from a thousandth of the rate, ten times longer each time until
    // the residuals move by more than a few times the rounding of the
    // simulated values (or it reaches a tenth of the rate's size).
    auto difference = [&](const Eigen::VectorXd& p, const Eigen::VectorXd& r, int j) -> Eigen::VectorXd {
        if (c.logRates) {
            Eigen::VectorXd q = p;
            q(j) += 1e-3;
            return (residuals(q) - r) / 1e-3;
        }
        const double longest = std::max(p(j), 0.1 * c.sizes[j]);
        for (double h = 1e-3 * p(j);; h *= 10.0) {
            Eigen::VectorXd q = p;
            q(j) += q(j) + h > upper(j) ? -h : h;
            const Eigen::VectorXd rq = residuals(q);
            if (h >= longest || (rq - r).cwiseAbs().maxCoeff() > 64.0 * FLT_EPSILON) return (rq - r) / (q(j) - p(j));
        }
    };
    Eigen::VectorXd p = start;
    Eigen::VectorXd r = residuals(p);
    found.start = found.lowest = r.squaredNorm();
    double lambda = 1e-2;
    for (int step = 0; step < c.steps && !spent(); ++step) {
        Eigen::MatrixXd J(r.size(), m);
        for (int j = 0; j < m; ++j) J.col(j) = difference(p, r, j);
        const Eigen::MatrixXd A = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r;
        bool lowered = false;
        for (int attempt = 0; attempt < 8 && !lowered && !spent(); ++attempt) {
            Eigen::MatrixXd M = A;
            M.diagonal() += lambda * A.diagonal();
            const Eigen::VectorXd q = (p + M.ldlt().solve(-g)).cwiseMax(lower).cwiseMin(upper);
            const Eigen::VectorXd rq = residuals(q);
            if (rq.squaredNorm() < r.squaredNorm()) {
                p = q;
                r = rq;
                lambda = std::max(lambda / 10.0, c.logRates ? 1e-6 : 1e-9);
                lowered = true;
            } else {
                lambda *= 10.0;
            }
        }
        if (!lowered) break;
        found.lowest = r.squaredNorm();
    }
    residuals(start);
    WAVEFORMFITTING = keptFitting;
    return found;
}

// Up to `steps` steps in the logarithms of the rates from the model's rates;
// the model holds its rates again afterwards.
inline NearbyMinimum lowestNearby(int steps) { return nearbyMinimum({.logRates = true, .steps = steps}); }

// The same check in the rates themselves, bounded by their limits: Marquardt
// steps on a forward-difference Jacobian whose difference for each rate is
// taken over a step long enough for the residuals to move by more than a few
// times the rounding of the simulated values (from a thousandth of the rate,
// ten times longer each time, up to a tenth of `sizes`, the sizes of the
// rates the data were made with: a rate on which the waveforms hardly
// depend has an effect only a long step shows), up to `evaluations` of the
// slots' residuals. The model holds its rates again afterwards.
inline NearbyMinimum lowestNearbyBounded(const double* sizes, int evaluations) {
    return nearbyMinimum({.logRates = false, .steps = 1 << 30, .evaluations = evaluations, .sizes = sizes});
}

}  // namespace ivale::wavefittest
