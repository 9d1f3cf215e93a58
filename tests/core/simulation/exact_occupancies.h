// Exact occupancies of a kinetic scheme under a stimulus protocol, by the
// matrix exponential (Eigen), as a check of the engine that shares none of
// its code: the rates are written out by each test, and the stimulus holds
// sample k over [k dt, (k + 1) dt), so the occupancies at sample k + 1 are
// exp(Q_k^T dt) times those at sample k.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <unsupported/Eigen/MatrixFunctions>

#include "shared/shared_state.h"

namespace ivale::enginetest {

// Rate i -> j (1/s, states from 1) at voltage v (V) and concentrations c[1..6] (M).
using RateOf = std::function<double(int i, int j, double v, const double* c)>;

// exp(11603 z V / (T + 273.16)) at the default 25 degrees C.
inline double voltageFactorAt(double z, double volts) { return std::exp(11603.0 * z * volts / (25.0 + 273.16)); }

// Calls visit(k, p) with the exact occupancies p (p(s - 1) for state s) at
// every sample k = 0 .. samples, starting from p0 at sample 0, under the
// protocol in fp_stim with sample interval dtMs.
inline void forEachExactSample(int states, const RateOf& rate, const Eigen::VectorXd& p0, long samples, double dtMs,
                               const std::function<void(long, const Eigen::VectorXd&)>& visit) {
    Eigen::VectorXd p = p0;
    Eigen::MatrixXd step;
    visit(0, p);
    for (long k = 0; k < samples; ++k) {
        bool changed = k == 0;
        for (int row = 0; row < NUM_STIM_PROFILES && !changed; ++row)
            changed = fp_stim[row][k] != fp_stim[row][k - 1];
        if (changed) {
            double c[7];
            for (int d = 1; d <= 6; ++d) c[d] = fp_stim[d][k];
            const double v = fp_stim[0][k];
            Eigen::MatrixXd q = Eigen::MatrixXd::Zero(states, states);
            for (int i = 1; i <= states; ++i)
                for (int j = 1; j <= states; ++j)
                    if (i != j) q(i - 1, j - 1) = rate(i, j, v, c);
            for (int i = 0; i < states; ++i) q(i, i) = -q.row(i).sum();
            step = (q.transpose() * (dtMs / 1000.0)).exp();
        }
        p = step * p;
        visit(k + 1, p);
    }
}

}  // namespace ivale::enginetest
