// Linear least squares with its condition number and standard errors,
// against Eigen's QR solve, the covariance s^2 (A^T A)^-1 and the
// eigenvalues of the column-scaled normal matrix.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <vector>

#include "engine/linear_least_squares.h"

namespace ivale {
namespace {

std::vector<double> rowMajor(const Eigen::MatrixXd& m) {
    std::vector<double> v;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

// A parabola's design (I, -I^2, 1) over 30 currents with noise of 0.1:
// the solution, standard errors and condition number.
TEST(LinearLeastSquares, SolutionErrorsAndConditionAgainstEigen) {
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 0.1);
    const int m = 30, n = 3;
    Eigen::MatrixXd a(m, n);
    Eigen::VectorXd b(m);
    for (int i = 0; i < m; ++i) {
        const double current = 5.0 * (i + 1);
        a.row(i) << current, -current * current, 1.0;
        b(i) = 1.5 * current - current * current / 100.0 + 0.3 + noise(rng);
    }
    const std::vector<double> bv(b.data(), b.data() + m);
    const LinearLeastSquares fit = linearLeastSquares(rowMajor(a), m, n, bv);
    const Eigen::VectorXd x = a.colPivHouseholderQr().solve(b);
    const double s2 = (a * x - b).squaredNorm() / (m - n);
    const Eigen::MatrixXd covariance = s2 * (a.transpose() * a).inverse();
    const Eigen::VectorXd norms = a.colwise().norm().transpose();
    const Eigen::MatrixXd scaled = a * norms.cwiseInverse().asDiagonal();
    const Eigen::VectorXd lambda = (scaled.transpose() * scaled).selfadjointView<Eigen::Lower>().eigenvalues();
    for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(fit.x[j], x(j), 1e-9 * std::fabs(x(j))) << j;
        EXPECT_NEAR(fit.standardError[j], std::sqrt(covariance(j, j)), 1e-6 * std::sqrt(covariance(j, j))) << j;
    }
    EXPECT_NEAR(fit.condition, std::sqrt(lambda.maxCoeff() / lambda.minCoeff()), 1e-6 * fit.condition);
    EXPECT_TRUE(fit.determined());
    EXPECT_NEAR(1.0 / fit.x[1], 100.0, 5.0);

    // Exact points: the errors come from the floor given for the scatter.
    std::vector<double> exact(m);
    for (int i = 0; i < m; ++i) exact[i] = a(i, 0) * 1.5 + a(i, 1) / 100.0 + 0.3;
    const LinearLeastSquares floored = linearLeastSquares(rowMajor(a), m, n, exact, 1e-6);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(floored.standardError[j], std::sqrt(1e-6 / s2 * covariance(j, j)),
                    1e-6 * std::sqrt(1e-6 / s2 * covariance(j, j)))
            << j;
}

// Columns that the points cannot tell apart leave the solution undetermined:
// nearly equal columns by the condition number, a column of zeros always.
TEST(LinearLeastSquares, ColumnsThePointsCannotTellApart) {
    const int m = 12;
    Eigen::MatrixXd a(m, 2);
    std::vector<double> b(m);
    for (int i = 0; i < m; ++i) {
        a.row(i) << i + 1.0, (i + 1.0) * (1.0 + 1e-7 * (i % 3));
        b[i] = 2.0 * (i + 1.0);
    }
    const LinearLeastSquares alike = linearLeastSquares(rowMajor(a), m, 2, b);
    EXPECT_GT(alike.condition, UNDETERMINED_CONDITION);
    EXPECT_FALSE(alike.determined());
    a.col(1).setZero();
    const LinearLeastSquares zero = linearLeastSquares(rowMajor(a), m, 2, b);
    EXPECT_EQ(zero.condition, HUGE_VAL);
    EXPECT_FALSE(zero.determined());
    EXPECT_EQ(zero.standardError[0], HUGE_VAL);
}

}  // namespace
}  // namespace ivale
