// Linear least squares with its condition number and standard errors (see
// linear_least_squares.h).
#include "engine/linear_least_squares.h"

#include <Eigen/Dense>
#include <algorithm>

namespace ivale {

LinearLeastSquares linearLeastSquares(const std::vector<double>& a, int m, int n, const std::vector<double>& b,
                                      double varianceFloor) {
    LinearLeastSquares result;
    result.x.assign(n, 0.0);
    result.standardError.assign(n, HUGE_VAL);
    if (n < 1 || m <= n) return result;
    Eigen::MatrixXd design(m, n);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) design(i, j) = a[static_cast<std::size_t>(i) * n + j];
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(b.data(), m);
    Eigen::VectorXd scale = design.colwise().norm().transpose();
    if (!(scale.minCoeff() > 0.0)) return result;   // a column of zeros: its parameter is free
    const Eigen::MatrixXd scaled = design * scale.cwiseInverse().asDiagonal();
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd sigma = svd.singularValues();
    if (sigma(n - 1) > 0.0) result.condition = sigma(0) / sigma(n - 1);
    // Minimum-norm solution, directions of no extent in the design left out.
    Eigen::VectorXd inverse = Eigen::VectorXd::Zero(n);
    for (int j = 0; j < n; ++j)
        if (sigma(j) > 1e-15 * sigma(0)) inverse(j) = 1.0 / sigma(j);
    const Eigen::VectorXd scaledX = svd.matrixV() * inverse.asDiagonal() * svd.matrixU().transpose() * y;
    const Eigen::VectorXd x = scaledX.cwiseQuotient(scale);
    const double squares = (design * x - y).squaredNorm();
    const double variance = std::max(squares / (m - n), varianceFloor);
    // Covariance of the scaled solution: variance V S^-2 V^T.
    const Eigen::MatrixXd spread = svd.matrixV() * inverse.asDiagonal();
    for (int j = 0; j < n; ++j) {
        result.x[j] = x(j);
        if (result.condition < HUGE_VAL)
            result.standardError[j] = std::sqrt(variance * spread.row(j).squaredNorm()) / scale(j);
    }
    return result;
}

}  // namespace ivale
