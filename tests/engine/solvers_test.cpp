// The solvers on their own: each takes a rate set, a stimulus and its
// settings as arguments and leaves its result in the arrays it is handed,
// with no program state and no panel. Checked against Eigen (eigenvalues,
// null space, matrix exponential) and the exact two-state solution.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "engine/channel_run.h"
#include "engine/montecarlo.h"
#include "engine/qmatrix.h"
#include "engine/random_numbers.h"
#include "engine/rate_matrix.h"
#include "engine/runge_kutta.h"
#include "tests/engine/stiff_schemes.h"
#include "tests/engine/engine_model.h"

namespace ivale {
namespace {

TEST(EngineSolvers, QMatrixEqualsEigenForAVoltageDependentChain) {
    Model m;
    m.rate(1, 2, 300.0f);
    m.rate(2, 1, 120.0f);
    m.rate(2, 3, 800.0f);
    m.rate(3, 2, 50.0f);
    m.ivoltRows[2][3] = 1;
    m.volt1Rows[2][3] = 0.7f;
    m.stim[0][5] = 0.02f;  // 20 mV at sample 5
    const QSolution s = solveQMatrix(m.rates, m.stim.get(), 5, nullptr);
    ASSERT_EQ(s.n, 3);
    ASSERT_TRUE(s.unique());
    const double v = std::exp(11603.0 * 0.7 * 0.02 / (25.0 + 273.16));
    Eigen::Matrix3d q;
    q << -300.0, 300.0, 0.0, 120.0, -(120.0 + 800.0 * v), 800.0 * v, 0.0, 50.0, -50.0;
    // Equilibrium: the left null vector of Q, summing to 1.
    Eigen::FullPivLU<Eigen::Matrix3d> lu(q.transpose());
    Eigen::Vector3d p = lu.kernel().col(0);
    p /= p.sum();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(s.p[i], p(i - 1), 1e-6);
        EXPECT_NEAR(s.probabilities[i], p(i - 1), 1e-6);
        EXPECT_EQ(s.takesPart[i], 1);
    }
    // Eigenvalues: 0 and two negative ones.
    std::vector<double> expected, got;
    for (const auto& e : q.eigenvalues()) expected.push_back(e.real());
    for (int i = 1; i <= 3; ++i) got.push_back(s.wr[i]);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1e-6 * std::fabs(expected[0]) + 1e-9);
}

TEST(EngineSolvers, StiffTwentyStateEquilibriumEqualsTheNullSpaceOfQ) {
    // Rates from 1e-2 to 1e6 /s: the equilibrium to 1e-9 relative on every
    // occupancy above 1e-5, in reversible schemes with loops, one-way
    // cycles and mixed ones.
    using namespace stifftest;
    for (const SchemeKind kind : {SchemeKind::ReversibleLoops, SchemeKind::OneWayCycle, SchemeKind::Mixed})
        for (unsigned seed = 101; seed <= 104; ++seed) {
            Model m;
            const std::vector<SchemeRate> rates = stiffScheme(kind, seed);
            for (const SchemeRate& r : rates) m.rate(r.from, r.to, r.rate);
            const QSolution s = solveQMatrix(m.rates, m.stim.get(), 1, nullptr);
            ASSERT_EQ(s.n, SCHEME_STATES);
            ASSERT_TRUE(s.unique());
            const Eigen::VectorXd reference = nullSpaceEquilibrium(qOf(rates));
            ASSERT_EQ(reference.size(), SCHEME_STATES);
            const std::vector<double> p(s.p.begin() + 1, s.p.end());
            EXPECT_LE(worstRelativeError(p, reference, 1e-5), 1e-9)
                << "kind " << static_cast<int>(kind) << " seed " << seed;
        }
}

TEST(EngineSolvers, SwitchedOffStatesTakeNoPart) {
    Model m;
    m.rate(1, 2, 100.0f);
    m.rate(2, 1, 100.0f);
    m.rate(2, 3, 100.0f);
    m.rate(3, 2, 100.0f);
    int on[NUM_STATES + 1] = {0, 1, 1, 0};
    const QSolution s = solveQMatrix(m.rates, m.stim.get(), 1, on);
    EXPECT_EQ(s.n, 2);
    EXPECT_EQ(s.takesPart[3], 0);
    EXPECT_EQ(s.probabilities[3], 0.0f);
}

// Opening 1000/s, closing 500/s, start closed: P(t) = 2/3 (1 - exp(-1.5 t/ms)).
double twoStateOpen(double ms) { return 2.0 / 3.0 * (1.0 - std::exp(-1.5 * ms)); }

TEST(EngineSolvers, IntegrationOfTwoStatesFollowsTheExactSolution) {
    Model m;
    m.rate(1, 2, 1000.0f);
    m.rate(2, 1, 500.0f);
    int takesPart[NUM_STATES + 1] = {0, 1, 1};
    float start[NUM_STATES + 1] = {0.0f, 1.0f};
    const int length = 200;
    for (const bool adaptive : {false, true}) {
        Rows rows(length);
        std::vector<float> times(length + 2, 0.0f);
        IntegrationInputs in;
        in.rates = m.rates;
        in.stim = m.stim.get();
        in.takesPart = takesPart;
        in.start = start;
        in.interval = 0.01f;
        in.length = length;
        in.adaptive = adaptive;
        in.step = adaptive ? 1e-6f : 0.005f;
        in.stepControl = 0.005f;
        in.y = rows.rows.data();
        in.times = times.data();
        const IntegrationOutcome out = integrate(in);
        ASSERT_EQ(out.result, IntegrationResult::Complete) << adaptive;
        EXPECT_TRUE(out.warnings.empty());
        EXPECT_EQ(start[1], 1.0f);  // the start is not changed
        if (!adaptive) {
            EXPECT_EQ(out.retries, 0);
            for (int c = 1; c <= length + 1; ++c)
                EXPECT_NEAR(rows.rows[2][c], twoStateOpen((c - 1) * 0.01), 3e-6) << c;
        } else {
            EXPECT_EQ(out.rk5Data, 2);
            ASSERT_GE(out.points, 2);
            for (int p = 1; p <= out.points; ++p) EXPECT_NEAR(rows.rows[2][p], twoStateOpen(times[p]), 5e-6);
        }
    }
}

TEST(EngineSolvers, FixedStepOutOfBoundsHalvesTheStepAndWarns) {
    // A step far too long for the rates: the passes leave the bounds and the
    // step is halved until it gives up after five passes.
    Model m;
    m.rate(1, 2, 1e7f);
    m.rate(2, 1, 1e7f);
    int takesPart[NUM_STATES + 1] = {0, 1, 1};
    float start[NUM_STATES + 1] = {0.0f, 1.0f};
    Rows rows(100);
    std::vector<float> times(102, 0.0f);
    IntegrationInputs in;
    in.rates = m.rates;
    in.stim = m.stim.get();
    in.takesPart = takesPart;
    in.start = start;
    in.interval = 0.01f;
    in.length = 100;
    in.step = 0.01f;
    in.stepControl = 0.01f;
    in.y = rows.rows.data();
    in.times = times.data();
    const IntegrationOutcome out = integrate(in);
    EXPECT_EQ(out.result, IntegrationResult::Failed);
    EXPECT_EQ(out.retries, 5);
    EXPECT_FLOAT_EQ(out.stepControl, 0.01f / 32.0f);
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0].title, "! Integration Warning");
    EXPECT_EQ(out.warnings[1].title, "! Integration Error");
    in.quiet = true;  // a fit: no warnings
    EXPECT_TRUE(integrate(in).warnings.empty());
}

TEST(EngineSolvers, MonteCarloChannelsFillTheirOwnRecord) {
    // Two states, opening 1000/s, closing 500/s: 400 channels from closed.
    // The mean open fraction over the second ms is within 3 standard errors
    // of the exact mean (the channels are independent; the samples of one
    // channel are not, so the unit is a channel's mean over that ms).
    Model m;
    m.rate(1, 2, 1000.0f);
    m.rate(2, 1, 500.0f);
    const int length = 200, channels = 400;
    int monitored[NUM_STATES + 1] = {0, 0, 1};
    int classAmp[NUM_STATES + 1] = {};
    float start[NUM_STATES + 1] = {0.0f, 1.0f};
    ChannelArrays arrays(length);
    MonteCarloInputs in = monteCarloInputs(m, length, monitored, classAmp, start, arrays);
    in.channels = channels;
    seed1 = 1234.0;
    seed2 = 2345.0;
    seed3 = 3456.0;
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_EQ(out.last.channels, channels);
    const Rows& rows = arrays.rows;
    for (int col = 1; col <= length; ++col) EXPECT_NEAR(rows.rows[1][col] + rows.rows[2][col], 1.0f, 1e-5f) << col;
    double mean = 0.0, exact = 0.0;
    for (int col = length / 2 + 1; col <= length; ++col) {
        mean += rows.rows[2][col];
        exact += twoStateOpen((col - 1) * 0.01);
    }
    mean /= length / 2;
    exact /= length / 2;
    // A channel's mean of 0/1 values has a variance of at most 1/4.
    const double se = 0.5 / std::sqrt(static_cast<double>(channels));
    EXPECT_NEAR(mean, exact, 3.0 * se);
    EXPECT_GT(arrays.numOpens, 0.0f);
    EXPECT_GT(arrays.dwtCount, 0);
    EXPECT_EQ(arrays.channelNumber, channels + 1);
    EXPECT_NE(arrays.lastUniform, 0.0);
}

}  // namespace
}  // namespace ivale
