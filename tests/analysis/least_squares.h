// An independent least-squares reference for the fit tests and benchmarks:
// Levenberg-Marquardt on Eigen, written apart from the simplex engine.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ivale::fittest {

// Levenberg-Marquardt least squares on (x, y) pairs; independent of the
// simplex engine. Returns the parameters of the minimum near `start`.
inline Eigen::VectorXd referenceLeastSquares(
    const std::vector<double>& x, const std::vector<double>& y, Eigen::VectorXd start,
    const std::function<double(const Eigen::VectorXd&, double)>& model) {
    const int n = static_cast<int>(x.size());
    const int m = static_cast<int>(start.size());
    auto residuals = [&](const Eigen::VectorXd& p) {
        Eigen::VectorXd r(n);
        for (int i = 0; i < n; i++) r(i) = model(p, x[i]) - y[i];
        return r;
    };
    Eigen::VectorXd p = start;
    double lambda = 1e-3;
    Eigen::VectorXd r = residuals(p);
    for (int iteration = 0; iteration < 500; iteration++) {
        Eigen::MatrixXd J(n, m);
        for (int j = 0; j < m; j++) {
            Eigen::VectorXd q = p;
            const double h = 1e-7 * std::max(std::fabs(p(j)), 1e-9);
            q(j) += h;
            J.col(j) = (residuals(q) - r) / h;
        }
        const Eigen::MatrixXd A = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r;
        Eigen::MatrixXd D = A.diagonal().asDiagonal();
        const Eigen::VectorXd delta = (A + lambda * D).ldlt().solve(-g);
        const Eigen::VectorXd trial = p + delta;
        const Eigen::VectorXd rt = residuals(trial);
        if (rt.squaredNorm() < r.squaredNorm()) {
            p = trial;
            r = rt;
            lambda *= 0.3;
            if (delta.norm() < 1e-12 * (p.norm() + 1e-12)) break;
        } else {
            lambda *= 10.0;
        }
    }
    return p;
}

}  // namespace ivale::fittest
