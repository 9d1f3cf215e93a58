// Stiff kinetic schemes for the equilibrium tests, and their equilibrium by
// Eigen. A scheme has 20 states, every one reachable from every other, and
// rates log-uniform from 1e-2 to 1e6 /s, held in single precision as the
// rate tables hold them; each is drawn from a fixed seed.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace ivale::stifftest {

constexpr int SCHEME_STATES = 20;

// One rate from -> to (states 1..20), 1/s.
struct SchemeRate {
    int from, to;
    float rate;
};

enum class SchemeKind {
    ReversibleLoops,  // a chain 1-2-..-20 both ways, with extra pairs of links closing loops
    OneWayCycle,      // a ring 1 -> 2 -> .. -> 20 -> 1 with one-way chords: no rate back
    Mixed,            // a ring with random links, some both ways, some one way
};

inline std::vector<SchemeRate> stiffScheme(SchemeKind kind, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> decade(-2.0, 6.0);
    std::uniform_int_distribution<int> state(1, SCHEME_STATES);
    std::array<std::array<float, SCHEME_STATES + 1>, SCHEME_STATES + 1> k{};
    auto draw = [&] { return static_cast<float>(std::pow(10.0, decade(rng))); };
    const int n = SCHEME_STATES;
    for (int s = 1; s < n; ++s) {
        k[s][s + 1] = draw();
        if (kind == SchemeKind::ReversibleLoops) k[s + 1][s] = draw();
    }
    if (kind != SchemeKind::ReversibleLoops) k[n][1] = draw();
    const int extra = kind == SchemeKind::Mixed ? 16 : 10;
    for (int e = 0; e < extra; ++e) {
        const int a = state(rng), b = state(rng);
        if (a == b) continue;
        k[a][b] = draw();
        if (kind == SchemeKind::ReversibleLoops || (kind == SchemeKind::Mixed && e % 2 == 0)) k[b][a] = draw();
    }
    std::vector<SchemeRate> rates;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (k[i][j] > 0.0f) rates.push_back({i, j, k[i][j]});
    return rates;
}

// Q of the rates in double: entry (i - 1, j - 1) the rate i -> j, the
// diagonal minus the row sum.
inline Eigen::MatrixXd qOf(const std::vector<SchemeRate>& rates) {
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(SCHEME_STATES, SCHEME_STATES);
    for (const SchemeRate& r : rates) q(r.from - 1, r.to - 1) = r.rate;
    for (int i = 0; i < SCHEME_STATES; ++i) q(i, i) = -q.row(i).sum();
    return q;
}

// The equilibrium by Eigen: the null vector of Q^T from the full-pivoting LU
// in long double, summing to 1 (in double, the null vector of these schemes
// is itself off by up to 1e-6 relative). The diagonal is formed anew from
// the off-diagonal rates in long double, where the row sums of rates held in
// single precision are exact. Empty when the null space is not one vector.
inline Eigen::VectorXd nullSpaceEquilibrium(const Eigen::MatrixXd& q) {
    using Matrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
    Matrix ql = q.cast<long double>();
    for (int i = 0; i < ql.rows(); ++i) {
        ql(i, i) = 0.0L;
        ql(i, i) = -ql.row(i).sum();
    }
    const Eigen::FullPivLU<Matrix> lu(ql.transpose());
    if (lu.dimensionOfKernel() != 1) return {};
    const Matrix kernel = lu.kernel();
    return (kernel.col(0) / kernel.col(0).sum()).cast<double>();
}

// Largest |p - reference| / reference over the occupancies of the reference
// above `floor`.
inline double worstRelativeError(const std::vector<double>& p, const Eigen::VectorXd& reference, double floor) {
    double worst = 0.0;
    for (int i = 0; i < reference.size(); ++i)
        if (reference(i) > floor) worst = std::max(worst, std::fabs(p[i] - reference(i)) / reference(i));
    return worst;
}

}  // namespace ivale::stifftest
