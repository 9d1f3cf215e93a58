// Eigenvalues (balancing, Hessenberg reduction, shifted QR) and LU solution,
// checked against Eigen on random and special matrices.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "engine/allocators.h"
#include "engine/eigenvalues.h"
#include "engine/linear_equations.h"

namespace ivale {
namespace {

// A 1-based matrix [1..n][1..n] over an Eigen matrix, released on scope exit.
struct OneBased {
    // Order of the matrix; rows and columns both run from 1 to n, so index 0 is never used.
    int n;
    double** a;
    // n comes from the row count of m and sets both index ranges; each entry m(i - 1, j - 1) is
    // copied into a[i][j].
    explicit OneBased(const Eigen::MatrixXd& m) : n(static_cast<int>(m.rows())), a(dmatrix(1, n, 1, n)) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) a[i][j] = m(i - 1, j - 1);
    }
    // Frees with the same bounds dmatrix was given, so the object must not be copied, or the block
    // would be freed twice.
    ~OneBased() { free_dmatrix(a, 1, n, 1, n); }
};

// Runs the three steps in order on a 1-based copy: balancing, reduction to Hessenberg form, then
// shifted QR. wr and wi get n + 1 slots because the routines fill positions 1..n, which are paired
// into complex values from position 1.
std::vector<std::complex<double>> eigenvaluesByHqr(const Eigen::MatrixXd& m, int* missing = nullptr) {
    OneBased a(m);
    std::vector<double> wr(a.n + 1), wi(a.n + 1);
    balanc(a.a, a.n);
    elmhes(a.a, a.n);
    // hqr returns how many roots it left open; it is passed out only when the caller gives a
    // pointer.
    const int open = hqr(a.a, a.n, wr.data(), wi.data());
    if (missing) *missing = open;
    std::vector<std::complex<double>> out;
    for (int i = 1; i <= a.n; ++i) out.emplace_back(wr[i], wi[i]);
    return out;
}

// Real parts closer than 1e-9 (1 + |re|) count as equal, and then the imaginary part decides. For
// example, 1.0 and 1.0 + 5e-10 tie, so a conjugate pair lines up the same way from both solvers,
// negative imaginary part first.
void sortByValue(std::vector<std::complex<double>>& v) {
    std::sort(v.begin(), v.end(), [](auto x, auto y) {
        if (std::fabs(x.real() - y.real()) > 1e-9 * (1 + std::fabs(x.real()))) return x.real() < y.real();
        return x.imag() < y.imag();
    });
}

TEST(Eigenvalues, MatchEigenOnRandomGeneralMatrices) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int n : {1, 2, 3, 5, 8, 13, 20}) {
        for (int trial = 0; trial < 5; ++trial) {
            Eigen::MatrixXd m(n, n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) m(i, j) = u(rng);
            auto ours = eigenvaluesByHqr(m);
            Eigen::EigenSolver<Eigen::MatrixXd> es(m, false);
            std::vector<std::complex<double>> ref(es.eigenvalues().data(), es.eigenvalues().data() + n);
            sortByValue(ours);
            sortByValue(ref);
            for (int i = 0; i < n; ++i) {
                // The tolerance grows with the order, so n = 20 allows 2e-7.
                EXPECT_NEAR(ours[i].real(), ref[i].real(), 1e-9 * (10.0 * n)) << "n=" << n << " i=" << i;
                // Imaginary parts are compared by magnitude, so the sign order within a pair does
                // not matter.
                EXPECT_NEAR(std::fabs(ours[i].imag()), std::fabs(ref[i].imag()), 1e-9 * (10.0 * n));
            }
        }
    }
}

TEST(Eigenvalues, RateMatricesOfWidelySpreadRates) {
    // Q matrices of random 20-state schemes with rates from 1e-2 to 1e6 /s:
    // real eigenvalues, one of them zero.
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> logRate(-2.0, 6.0);
    std::bernoulli_distribution link(0.3);
    const int n = 20;
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && (link(rng) || j == (i + 1) % n)) q(i, j) = std::pow(10.0, logRate(rng));
    // Each row sums to zero, which makes zero an eigenvalue.
    for (int i = 0; i < n; ++i) q(i, i) = -q.row(i).sum();
    auto ours = eigenvaluesByHqr(q);
    Eigen::EigenSolver<Eigen::MatrixXd> es(q, false);
    std::vector<std::complex<double>> ref(es.eigenvalues().data(), es.eigenvalues().data() + n);
    sortByValue(ours);
    sortByValue(ref);
    // The tolerance is relative to the largest rate, which can be up to 1e6 in size.
    const double scale = q.cwiseAbs().maxCoeff();
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(ours[i].real(), ref[i].real(), 1e-10 * scale);
        EXPECT_NEAR(std::fabs(ours[i].imag()), std::fabs(ref[i].imag()), 1e-10 * scale);
    }
}

TEST(Eigenvalues, SmallCases) {
    Eigen::MatrixXd one(1, 1);
    one << -3.5;
    EXPECT_EQ(eigenvaluesByHqr(one)[0], std::complex<double>(-3.5, 0.0));

    Eigen::MatrixXd two(2, 2);
    two << -1, 1, 1, -1;
    const auto w = eigenvaluesByHqr(two);
    EXPECT_DOUBLE_EQ(w[0].real(), 0.0);
    EXPECT_DOUBLE_EQ(w[1].real(), -2.0);

    // A complex pair: -z at position nn - 1, +z at nn, equal real parts.
    Eigen::MatrixXd rot(2, 2);
    rot << 1, -2, 2, 1;
    const auto c = eigenvaluesByHqr(rot);
    EXPECT_DOUBLE_EQ(c[0].real(), 1.0);
    EXPECT_DOUBLE_EQ(c[1].real(), 1.0);
    EXPECT_DOUBLE_EQ(c[0].imag(), -2.0);
    EXPECT_DOUBLE_EQ(c[1].imag(), 2.0);
}

TEST(Eigenvalues, QrIterationStopsWhenItCannotConverge) {
    // NaN entries never split off a root: the iteration gives up after its
    // limit instead of running for ever, and says how many roots are open.
    Eigen::MatrixXd m = Eigen::MatrixXd::Constant(4, 4, 1.0);
    m(2, 1) = std::nan("");
    int missing = 0;
    const auto w = eigenvaluesByHqr(m, &missing);
    EXPECT_GT(missing, 0);
    // The open roots fill the first `missing` positions and are reported as NaN.
    for (int i = 0; i < missing; ++i) EXPECT_TRUE(std::isnan(w[i].real()));
}

TEST(LinearEquations, SolveRandomSystemsLikeEigen) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int n : {1, 2, 4, 10, 20}) {
        Eigen::MatrixXd m(n, n);
        Eigen::VectorXd b(n);
        for (int i = 0; i < n; ++i) {
            b(i) = u(rng);
            for (int j = 0; j < n; ++j) m(i, j) = u(rng);
        }
        OneBased a(m);
        // indx is 1-based like the matrix and records the row interchanges for lubksb.
        std::vector<int> indx(n + 1);
        double d = 0.0;
        ludcmp(a.a, n, indx.data(), &d);
        // d is +1 or -1, the parity of the row interchanges.
        EXPECT_DOUBLE_EQ(std::fabs(d), 1.0);
        std::vector<double> x(n + 1);
        for (int i = 1; i <= n; ++i) x[i] = b(i - 1);
        // Solves in place: x goes in holding b and comes out holding the solution, using the LU
        // factors stored in a.a.
        lubksb(a.a, n, indx.data(), x.data());
        const Eigen::VectorXd ref = m.partialPivLu().solve(b);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i + 1], ref(i), 1e-10 * (1 + std::fabs(ref(i))));
        // The determinant's sign and size follow from d and U's diagonal.
        double det = d;
        // The determinant is d times the product of U's diagonal.
        for (int i = 1; i <= n; ++i) det *= a.a[i][i];
        EXPECT_NEAR(det, m.determinant(), 1e-8 * std::fabs(m.determinant()) + 1e-12);
    }
}

TEST(LinearEquations, ZeroColumnCompletesWithTinyPivot) {
    Eigen::MatrixXd m(3, 3);
    m << 1, 0, 2, 3, 0, 4, 5, 0, 6;
    OneBased a(m);
    int indx[4];
    double d = 0.0;
    ludcmp(a.a, 3, indx, &d);
    // The all-zero second column leaves a zero pivot, which is replaced by 1e-20 so the
    // factorization can finish.
    EXPECT_DOUBLE_EQ(a.a[2][2], 1.0e-20);
}

}  // namespace
}  // namespace ivale
