// The least-squares minimum of two decaying exponentials and an offset on the
// loaded fit points, found without the simplex engine by variable
// projection: for fixed time constants the amplitudes and the offset are
// linear, so a dense grid of time-constant pairs, each with its linear least
// squares, finds the basin of the minimum, and Levenberg-Marquardt from the
// best pair polishes it.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/analysis/least_squares.h"


namespace ivale::fittest {

struct TwoExponentialMinimum {
    double squares = 0.0;
    Eigen::VectorXd p;   // A1, tau1, A2, tau2, C
};

inline double twoExponentials(const Eigen::VectorXd& p, double t, double x0) {
    return p(0) * std::exp(-(t - x0) / p(1)) + p(2) * std::exp(-(t - x0) / p(3)) + p(4);
}

inline TwoExponentialMinimum twoExponentialMinimum(const std::vector<double>& x, const std::vector<double>& y) {
    const int n = static_cast<int>(x.size());
    const double x0 = x[0];
    const double span = x[n - 1] - x0, spacing = x[1] - x0;
    // Linear least squares for (A1, A2, C) at (tau1, tau2).
    auto project = [&](double t1, double t2, Eigen::Vector3d& c) {
        Eigen::Matrix3d A = Eigen::Matrix3d::Zero();
        Eigen::Vector3d b = Eigen::Vector3d::Zero();
        for (int i = 0; i < n; ++i) {
            const Eigen::Vector3d f(std::exp(-(x[i] - x0) / t1), std::exp(-(x[i] - x0) / t2), 1.0);
            A += f * f.transpose();
            b += f * y[i];
        }
        c = A.ldlt().solve(b);
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            const double r = c(0) * std::exp(-(x[i] - x0) / t1) + c(1) * std::exp(-(x[i] - x0) / t2) + c(2) - y[i];
            s += r * r;
        }
        return s;
    };
    const int grid = 90;
    const double lo = spacing / 4.0, hi = 50.0 * span;
    double best = HUGE_VAL, b1 = 0.0, b2 = 0.0;
    Eigen::Vector3d bc = Eigen::Vector3d::Zero();
    for (int i = 0; i < grid; ++i)
        for (int j = i + 1; j < grid; ++j) {
            const double t1 = lo * std::pow(hi / lo, i / (grid - 1.0)), t2 = lo * std::pow(hi / lo, j / (grid - 1.0));
            Eigen::Vector3d c;
            const double s = project(t1, t2, c);
            if (s < best) best = s, b1 = t1, b2 = t2, bc = c;
        }
    Eigen::VectorXd start(5);
    start << bc(0), b1, bc(1), b2, bc(2);
    TwoExponentialMinimum m;
    m.p = referenceLeastSquares(x, y, start, [x0](const Eigen::VectorXd& p, double t) { return twoExponentials(p, t, x0); });
    for (int i = 0; i < n; ++i) {
        const double r = twoExponentials(m.p, x[i], x0) - y[i];
        m.squares += r * r;
    }
    return m;
}

// Standard errors of ln tau1 and ln tau2 at the minimum `m`: the covariance
// is the residual variance times (J'J)^-1, J the Jacobian of the model there.
inline Eigen::Vector2d logTauErrors(const std::vector<double>& x, const TwoExponentialMinimum& m) {
    const int n = static_cast<int>(x.size());
    Eigen::MatrixXd J(n, 5);
    for (int j = 0; j < 5; ++j) {
        Eigen::VectorXd q = m.p;
        const double h = 1e-6 * std::max(std::fabs(q(j)), 1e-6);
        q(j) += h;
        for (int i = 0; i < n; ++i)
            J(i, j) = (twoExponentials(q, x[i], x[0]) - twoExponentials(m.p, x[i], x[0])) / h;
    }
    const Eigen::MatrixXd covariance = (J.transpose() * J).inverse() * (m.squares / (n - 5));
    return {std::sqrt(covariance(1, 1)) / m.p(1), std::sqrt(covariance(3, 3)) / m.p(3)};
}

}  // namespace ivale::fittest
