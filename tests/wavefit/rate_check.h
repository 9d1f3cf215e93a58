// The tests' own local check of the end of a rate fit: Levenberg-Marquardt
// in the logarithms of the free rates, on the residuals of the slots in the
// fit (each trial simulated by the program's objective, the residuals taken
// here from the slot fit arrays), from the rates the model holds. A fit that
// ends at a minimum leaves it nothing to lower; one that stopped short of a
// minimum is lowered at once.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "analysis/simplex.h"
#include "shared/wavefit_state.h"
#include "wavefit/rate_objective.h"
#include "wavefit/wave_simplex.h"

namespace ivale::wavefittest {

struct NearbyMinimum {
    double start = 0.0;    // sum of squares at the model's rates
    double lowest = 0.0;   // the lowest the check reached
};

// Up to `steps` steps from the model's rates; the model holds its rates
// again afterwards.
inline NearbyMinimum lowestNearby(int steps) {
    const int keptFitting = WAVEFORMFITTING;
    WAVEFORMFITTING = 1;
    collectFreeRates();
    const int m = nvar;
    constexpr int column = 1;
    auto residuals = [m](const Eigen::VectorXd& logRates) {
        for (int d = 1; d <= m; ++d) vertex[d][column] = std::exp(logRates(d - 1));
        wave_func(column);
        std::vector<double> r;
        for (int n = 1; n <= NUM_SLOTS; ++n)
            if (i_numcurves_to_fit[n])
                for (int i = 0; i < i_wavefitnumplotpts[n]; ++i)
                    r.push_back(static_cast<double>(fp_fitarray[n][2][i]) - fp_fitarray[n][1][i]);
        return Eigen::VectorXd(Eigen::Map<Eigen::VectorXd>(r.data(), static_cast<Eigen::Index>(r.size())));
    };
    Eigen::VectorXd start(m);
    for (int d = 1; d <= m; ++d) start(d - 1) = std::log(vertex[d][0]);
    Eigen::VectorXd p = start;
    Eigen::VectorXd r = residuals(p);
    NearbyMinimum found;
    found.start = found.lowest = r.squaredNorm();
    double lambda = 1e-2;
    for (int step = 0; step < steps; ++step) {
        Eigen::MatrixXd J(r.size(), m);
        for (int j = 0; j < m; ++j) {
            Eigen::VectorXd q = p;
            q(j) += 1e-3;
            J.col(j) = (residuals(q) - r) / 1e-3;
        }
        const Eigen::MatrixXd A = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r;
        bool lowered = false;
        for (int attempt = 0; attempt < 8 && !lowered; ++attempt) {
            Eigen::MatrixXd M = A;
            M.diagonal() += lambda * A.diagonal();
            const Eigen::VectorXd q = p + M.ldlt().solve(-g);
            const Eigen::VectorXd rq = residuals(q);
            if (rq.squaredNorm() < r.squaredNorm()) {
                p = q;
                r = rq;
                lambda = std::max(lambda / 10.0, 1e-6);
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

}  // namespace ivale::wavefittest
