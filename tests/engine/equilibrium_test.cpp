// Equilibrium occupancies of a Q matrix against Eigen: stiff 20-state
// schemes (rates from 1e-2 to 1e6 /s, reversible, one-way and mixed, with
// loops) against the null space of Q, and the least-squares solve of any
// other Q against Eigen's least squares.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <numeric>
#include <random>
#include <vector>

#include "engine/equilibrium.h"
#include "tests/engine/stiff_schemes.h"

namespace ivale {
namespace {

using namespace stifftest;

std::vector<double> rowMajor(const Eigen::MatrixXd& m) {
    std::vector<double> v;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

const std::vector<char> allInGroup(SCHEME_STATES, 1);

TEST(Equilibrium, StiffSchemesMatchTheNullSpaceOfQ) {
    for (const SchemeKind kind : {SchemeKind::ReversibleLoops, SchemeKind::OneWayCycle, SchemeKind::Mixed})
        for (unsigned seed = 1; seed <= 12; ++seed) {
            const Eigen::MatrixXd q = qOf(stiffScheme(kind, seed));
            const Eigen::VectorXd reference = nullSpaceEquilibrium(q);
            ASSERT_EQ(reference.size(), SCHEME_STATES);
            const std::vector<double> p = equilibriumOccupancies(rowMajor(q), SCHEME_STATES, allInGroup, true);
            EXPECT_LE(worstRelativeError(p, reference, 1e-5), 1e-9)
                << "kind " << static_cast<int>(kind) << " seed " << seed;
            EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-14);
            for (const double v : p) EXPECT_GE(v, 0.0);
        }
}

TEST(Equilibrium, StatesOutsideTheClosedGroupHoldNothing) {
    // 1 -> 2 only; 2, 3, 4 a closed ring: state 1 is left for good.
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(4, 4);
    q(0, 1) = 5.0;
    q(1, 2) = 1e6;
    q(2, 3) = 1e-2;
    q(3, 1) = 300.0;
    q(2, 1) = 40.0;
    for (int i = 0; i < 4; ++i) q(i, i) = -q.row(i).sum();
    const std::vector<double> p = equilibriumOccupancies(rowMajor(q), 4, {0, 1, 1, 1}, true);
    EXPECT_EQ(p[0], 0.0);
    // Flux balance on the ring: p2 1e6 = p3 (40 + 1e-2), p3 1e-2 = p4 300.
    const double p3 = 1.0, p2 = p3 * 40.01 / 1e6, p4 = p3 * 1e-2 / 300.0, total = p2 + p3 + p4;
    EXPECT_NEAR(p[1], p2 / total, 1e-14 * p2);
    EXPECT_NEAR(p[2], p3 / total, 1e-14);
    EXPECT_NEAR(p[3], p4 / total, 1e-14 * p4);
}

// S^T = [Q^T ; 1 .. 1] and b = (0 .. 0, 1) in long double: Eigen's least
// squares of that system.
Eigen::VectorXd eigenLeastSquares(const Eigen::MatrixXd& q) {
    using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
    using Vector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
    const int n = static_cast<int>(q.rows());
    Matrix st(n + 1, n);
    st.topRows(n) = q.cast<long double>().transpose();
    st.row(n).setOnes();
    Vector b = Vector::Zero(n + 1);
    b(n) = 1.0L;
    return st.completeOrthogonalDecomposition().solve(b).cast<double>();
}

TEST(Equilibrium, AnyOtherQIsSolvedAsLeastSquares) {
    // A table with rates from states to themselves and a negative rate: no
    // rate matrix, no exact equilibrium; the least-squares solution stands.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> decade(0.0, 3.0);
    const int n = 8;
    Eigen::MatrixXd q(n, n);
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            q(i, j) = std::pow(10.0, decade(rng));
            sum += q(i, j);
        }
        q(i, i) = -sum;  // the row's own rate counted in its exit rate
    }
    q(2, 5) = -30.0;
    const Eigen::VectorXd reference = eigenLeastSquares(q);
    const std::vector<double> p = equilibriumOccupancies(rowMajor(q), n, std::vector<char>(n, 1), false);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(p[i], reference(i), 1e-12 * reference.cwiseAbs().maxCoeff()) << i;
}

TEST(Equilibrium, LeastSquaresOfARateMatrixIsItsEquilibrium) {
    // Where Q is a rate matrix the least-squares system has an exact
    // solution: both solves find it (a scheme of moderate spread, on which
    // the least squares loses little to the conditioning).
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> decade(1.0, 3.0);
    const int n = 12;
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && (j == i + 1 || (i + j) % 3 == 0)) q(i, j) = std::pow(10.0, decade(rng));
    for (int i = 0; i < n; ++i) q(i, i) = -q.row(i).sum();
    const Eigen::VectorXd reference = nullSpaceEquilibrium(q);
    ASSERT_EQ(reference.size(), n);
    const std::vector<double> exact = equilibriumOccupancies(rowMajor(q), n, std::vector<char>(n, 1), true);
    const std::vector<double> squares = equilibriumOccupancies(rowMajor(q), n, std::vector<char>(n, 1), false);
    EXPECT_LE(worstRelativeError(exact, reference, 0.0), 1e-13);
    EXPECT_LE(worstRelativeError(squares, reference, 0.0), 1e-11);
}

TEST(Equilibrium, LeastSquaresQRAgainstEigen) {
    std::mt19937 rng(3);
    std::normal_distribution<double> normal;
    const int m = 9, n = 6;
    Eigen::MatrixXd a(m, n);
    Eigen::VectorXd b(m);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) a(i, j) = normal(rng);
        b(i) = normal(rng);
    }
    a.col(2) *= 1e4;  // columns of very different scale
    const Eigen::VectorXd reference = a.colPivHouseholderQr().solve(b);
    std::vector<double> bv(b.data(), b.data() + m);
    const std::vector<double> x = leastSquaresQR(rowMajor(a), m, n, bv);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j], reference(j), 1e-12 * std::fabs(reference(j)) + 1e-15) << j;
}

}  // namespace
}  // namespace ivale
