// Runge-Kutta integration of the occupancy equations, fixed step and
// adaptive, against analytic solutions and a matrix exponential.
#include <Eigen/Dense>
#include <random>
#include <unsupported/Eigen/MatrixFunctions>

#include "core/integration_run.h"
#include "core/simulation_run.h"
#include "tests/core/simulation/engine_fixture.h"
#include "tests/core/simulation/exact_occupancies.h"

namespace ivale::enginetest {
namespace {

// Opening 1000/s, closing 500/s, start closed: P(t) = 2/3 (1 - exp(-1.5 t/ms)).
double twoStateOpen(double ms) { return 2.0 / 3.0 * (1.0 - std::exp(-1.5 * ms)); }

class Integrator : public EngineTest {
protected:
    void twoStateModel() {
        gridLink(1, 2, 1000.0, 500.0);
        f_initialconditions[1] = 1.0f;
        monitoredstate[2] = 1;
    }
};

TEST_F(Integrator, FixedStepTwoStateMatchesPublishedValues) {
    twoStateModel();
    i_IntegrateMonteCarlo = 0;
    ul_length = 200;
    fourstate(ul_length);
    EXPECT_EQ(DATAPRESENT, 1);
    EXPECT_EQ(RK5_DATA, 0);
    EXPECT_NEAR(y[2][51], 0.3517556, 2e-6);   // sample 50 = 0.5 ms
    EXPECT_NEAR(y[2][101], 0.5179132, 2e-6);  // sample 100 = 1 ms
    for (int c = 1; c <= ul_length + 1; ++c) {
        EXPECT_NEAR(y[2][c], twoStateOpen((c - 1) * 0.01), 3e-6);
        EXPECT_NEAR(y[1][c] + y[2][c], 1.0, 3e-6);
    }
    EXPECT_EQ(y[1][1], 1.0f);  // column 1 holds the start
    EXPECT_EQ(f_initialconditions[1], 1.0f);
}

TEST_F(Integrator, AdaptiveTwoStateMatchesPublishedValues) {
    twoStateModel();
    i_IntegrateMonteCarlo = 2;
    f_integrationsteps_RK5 = 1e-6f;
    for (const auto& [samples, expected] : {std::pair{50, 0.3517556}, std::pair{100, 0.5179132}}) {
        fourstate(samples);
        ASSERT_EQ(RK5_DATA, 2);
        EXPECT_EQ(DATAPRESENT, 1);
        EXPECT_EQ(RK5_delay, 0);
        // The end point is stored at the end of the sweep.
        EXPECT_NEAR(fp_x[kount], samples * 0.01, 1e-6);
        EXPECT_NEAR(y[2][kount], expected, 2e-6);
        EXPECT_EQ(fp_x[1], 0.0f);
        for (int p = 1; p <= kount; ++p) EXPECT_NEAR(y[2][p], twoStateOpen(fp_x[p]), 5e-6);
        for (int p = 2; p < kount; ++p) EXPECT_GT(fp_x[p] - fp_x[p - 1], 0.01f * 0.999f);
        EXPECT_EQ(RKnumpts, kount);
        EXPECT_EQ(fp_x[kount + 1], 0.0f);  // the readers' cut stops after the last point
    }
}

TEST_F(Integrator, StepsPerSampleFollowTheStepSetting) {
    twoStateModel();
    i_IntegrateMonteCarlo = 0;
    ul_length = 100;
    // Step at or above the sample interval: one step per sample, still accurate.
    f_integrationsteps = 0.02f;
    fourstate(ul_length);
    EXPECT_NEAR(y[2][101], 0.5179132, 1e-5);
    f_integrationsteps = 0.003f;  // three steps of 0.00333 ms
    fourstate(ul_length);
    EXPECT_NEAR(y[2][101], 0.5179132, 2e-6);
}

TEST_F(Integrator, RecordsShorterThanTwentySamplesRun) {
    twoStateModel();
    for (int method : {0, 2}) {
        i_IntegrateMonteCarlo = method;
        fourstate(5);
        EXPECT_EQ(DATAPRESENT, 1) << method;
    }
    fourstate(1);
    EXPECT_EQ(DATAPRESENT, 1);
}

// A random 20-state scheme in the table form, relaxing from state 1, against
// exp(Q^T t) p0 computed by Eigen.
TEST_F(Integrator, RandomTwentyStateRelaxationMatchesMatrixExponential) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> logRate(1.0, 3.6);  // 10 .. 4000 /s
    std::bernoulli_distribution link(0.25);
    const int n = 20;
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && (link(rng) || j == (i + 1) % n)) {
                const float rate = static_cast<float>(std::pow(10.0, logRate(rng)));
                Tk[i + 1][j + 1] = rate;
                q(i, j) = rate;
            }
    for (int i = 0; i < n; ++i) q(i, i) = -q.row(i).sum();
    i_ModelInterface = 0;
    f_initialconditions[1] = 1.0f;
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(n);
    p0(0) = 1.0;
    ul_length = 300;  // 3 ms
    for (int method : {0, 2}) {
        i_IntegrateMonteCarlo = method;
        f_integrationsteps_RK5 = 1e-6f;
        fourstate(ul_length);
        ASSERT_EQ(DATAPRESENT, 1);
        for (int check = 1; check <= 10; ++check) {
            int column;
            double ms;
            if (method == 0) {
                column = 30 * check + 1;
                ms = (column - 1) * 0.01;
            } else {
                column = std::max(1, kount * check / 10);
                ms = fp_x[column];
            }
            const Eigen::VectorXd p = (q.transpose() * (ms / 1000.0)).exp() * p0;
            for (int s = 0; s < n; ++s)
                EXPECT_NEAR(y[s + 1][column], p(s), 2e-5) << "method " << method << " t " << ms << " state " << s + 1;
        }
    }
}

TEST_F(Integrator, TableStateWithOnlyExitsTakesPart) {
    // 1 -> 2 only, 2 <-> 3: nothing leads into state 1, yet it must empty.
    i_ModelInterface = 0;
    Tk[1][2] = 1000.0f;
    Tk[2][3] = 200.0f;
    Tk[3][2] = 300.0f;
    f_initialconditions[1] = 1.0f;
    i_IntegrateMonteCarlo = 0;
    ul_length = 100;
    fourstate(ul_length);
    EXPECT_EQ(TkiSonoff[1], 1);
    EXPECT_NEAR(y[1][101], std::exp(-1.0), 2e-6);
    EXPECT_NEAR(y[1][101] + y[2][101] + y[3][101], 1.0, 3e-6);
}

TEST_F(Integrator, AdaptiveStartWaitsForTheDrugButNotForTheVoltage) {
    gridLink(1, 2, 1e6, 100.0);
    f_initialconditions[1] = 1.0f;
    kconc1[1][2] = 1;
    for (int t = 500; t < 1000; ++t) fp_stim[1][t] = 1e-3f;
    i_IntegrateMonteCarlo = 2;
    fourstate(1000);
    EXPECT_EQ(RK5_delay, 500);
    // A voltage-dependent exit acts from sample 0 even at 0 V (factor 1).
    kconc1[1][2] = 0;
    kivolt[1][2] = 1;
    kvolt1[1][2] = 1.0f;
    fourstate(1000);
    EXPECT_EQ(RK5_delay, 0);
    // A start state without any exit: nothing can change.
    kivolt[1][2] = 0;
    f_initialconditions[1] = 0.0f;
    f_initialconditions[2] = 0.0f;
    f_initialconditions[3] = 1.0f;
    *stateSwitch[3] = iSonoff[3] = 1;
    fourstate(1000);
    EXPECT_EQ(RK5_delay, 1000);
}

TEST_F(Integrator, VoltageStepChangesTheRatesAtItsSample) {
    // 1 -> 2 at 2000/s times exp(11603 z V / T), z = 1; V = 0 then 25 mV.
    gridLink(1, 2, 2000.0, 0.0);
    kivolt[1][2] = 1;
    kvolt1[1][2] = 1.0f;
    f_initialconditions[1] = 1.0f;
    for (int t = 100; t <= 300; ++t) fp_stim[0][t] = 0.025f;
    i_IntegrateMonteCarlo = 0;
    fourstate(300);
    const double rate2 = 2000.0 * std::exp(11603.0 * 0.025f / 298.16);
    // The voltage of sample k holds over [k dt, (k + 1) dt): up to sample 100
    // (1 ms) the rate is 2000/s, from there on the faster one. Every stage of
    // the last step before sample 100 still takes the old rate.
    EXPECT_NEAR(y[1][100], std::exp(-2.0 * 0.99), 2e-6);
    EXPECT_NEAR(y[1][101], std::exp(-2.0 * 1.0), 2e-6);
    EXPECT_NEAR(y[1][102], std::exp(-2.0) * std::exp(-rate2 * 0.00001), 2e-6);
    EXPECT_NEAR(y[1][301] / y[1][101], std::exp(-rate2 * 0.002), 2e-5);
}

TEST_F(Integrator, SlowIntegrationDeclinedIsNoData) {
    twoStateModel();
    i_IntegrateMonteCarlo = 0;
    NUMRETRY = 2;
    f_integrationsteps = 0.0005f;
    ul_length = 20001;
    ui::test::queueNo();
    fourstate(ul_length);
    EXPECT_EQ(popupsTitled("! Slow Integration"), 1);
    EXPECT_EQ(DATAPRESENT, 0);
}

TEST_F(Integrator, FiveFailingPassesAreAFailureNotData) {
    gridLink(1, 2, 1e9, 1e9);  // far beyond the stability of any of the five steps
    f_initialconditions[1] = 1.0f;
    i_IntegrateMonteCarlo = 0;
    fourstate(100);
    EXPECT_EQ(NUMRETRY, 5);
    EXPECT_EQ(popupsTitled("! Integration Warning"), 1);
    EXPECT_EQ(popupsTitled("! Integration Error"), 1);
    EXPECT_EQ(DATAPRESENT, 0);
    EXPECT_FLOAT_EQ(f_integrationsteps, 0.005f / 32.0f);
}

TEST_F(Integrator, SecondPassSucceedsWithOnlyTheWarning) {
    gridLink(1, 2, 6e5, 0.0);  // h * rate = 3 at 0.005 ms, 1.5 at half the step
    f_initialconditions[1] = 1.0f;
    i_IntegrateMonteCarlo = 0;
    fourstate(100);
    EXPECT_EQ(NUMRETRY, 1);
    EXPECT_EQ(popupsTitled("! Integration Warning"), 1);
    EXPECT_EQ(popupsTitled("! Integration Error"), 0);
    EXPECT_EQ(DATAPRESENT, 1);
}

TEST_F(Integrator, InterruptedIntegrationIsNoData) {
    twoStateModel();
    for (int method : {0, 2}) {
        i_IntegrateMonteCarlo = method;
        progressPoints = 0;
        stopAtPoint = method == 0 ? 3 : 1;
        ui::test::clearPopups();
        fourstate(method == 0 ? 2000 : 2);  // the adaptive method polls every (10 * samples) / 20 steps
        EXPECT_TRUE(popupSaid("Simulation Interrupted by User")) << method;
        EXPECT_EQ(DATAPRESENT, 0) << method;
        EXPECT_EQ(f_initialconditions[1], 1.0f);
    }
}

TEST_F(Integrator, NonFiniteRatesAreRefusedBeforeTheRun) {
    gridLink(1, 2, std::nan(""), 500.0);
    f_initialconditions[1] = 1.0f;
    for (int method : {0, 1, 2}) {
        i_IntegrateMonteCarlo = method;
        ui::test::clearPopups();
        fourstate(100);
        EXPECT_EQ(popupsTitled("! Error"), 1) << method;
        EXPECT_TRUE(popupSaid("from state 1 to state 2")) << method;
        EXPECT_EQ(DATAPRESENT, 0);
    }
    // An overflowing voltage factor is caught the same way.
    gridLink(1, 2, 1000.0, 500.0);
    kivolt[1][2] = 1;
    kvolt1[1][2] = 100.0f;
    fp_stim[0][50] = 1.0f;
    ui::test::clearPopups();
    fourstate(100);
    EXPECT_EQ(popupsTitled("! Error"), 1);
}

TEST_F(Integrator, AdaptiveStepStopsOnNonFiniteNumbers) {
    twoStateModel();
    prepareDerivs(integrationInputs());
    // derivs that returns NaN: rkqs gives up at once instead of shrinking for ever.
    auto nanDerivs = [](double, const float[], float dydx[]) {
        for (int i = 1; i <= NUM_STATES; ++i) dydx[i] = std::nanf("");
    };
    float yv[NUM_STATES + 1] = {}, dydx[NUM_STATES + 1] = {}, scal[NUM_STATES + 1];
    for (float& s : scal) s = 1.0f;
    yv[1] = 1.0f;
    double x = 0.0, hdid = 0.0, hnext = 0.0;
    EXPECT_EQ(rkqs(yv, dydx, NUM_STATES, &x, 1e-5, 1e-4f, 1e-7, scal, &hdid, &hnext, nanDerivs), 1);
    EXPECT_EQ(x, 0.0);
}

TEST_F(Integrator, BoundsOfTheOccupancyTest) {
    // 1.01 and -0.01 pass, anything beyond fails (checked through a start
    // occupancy that the run keeps where nothing moves).
    *stateSwitch[1] = iSonoff[1] = 1;
    gridLink(2, 3, 10.0, 10.0);
    i_IntegrateMonteCarlo = 0;
    for (const auto& [value, fails] : {std::pair{1.01f, false}, std::pair{-0.01f, false},
                                        std::pair{1.0100001f, true}, std::pair{-0.0100001f, true}}) {
        f_initialconditions[1] = value;
        fourstate(10);
        EXPECT_EQ(NUMRETRY > 0, fails) << value;
        NUMRETRY = 0;
        f_integrationsteps = 0.005f;
    }
}

// All 20 states and 31 links of the grid, every rate voltage dependent, under
// a protocol of voltage steps between -80 and 0 mV.
class TwentyStateGrid : public Integrator {
protected:
    static double on(int n) { return 200.0 + 37.0 * n; }
    static double off(int n) { return 150.0 + 23.0 * n; }
    void SetUp() override {
        Integrator::SetUp();
        for (int n = 1; n <= 31; ++n) {
            const int a = gridLinksLower(n), b = gridLinksHigher(n);
            gridLink(a, b, on(n), off(n));
            kivolt[a][b] = kivolt[b][a] = 1;
            kvolt1[a][b] = 0.8f;
            kvolt1[b][a] = -0.6f;
        }
        f_initialconditions[1] = 1.0f;
        monitoredstate[20] = 1;
    }
    static double rate(int i, int j, double v, const double*) {
        for (int n = 1; n <= 31; ++n) {
            if (gridLinksLower(n) == i && gridLinksHigher(n) == j) return on(n) * voltageFactorAt(0.8f, v);
            if (gridLinksLower(n) == j && gridLinksHigher(n) == i) return off(n) * voltageFactorAt(-0.6f, v);
        }
        return 0.0;
    }
    // Voltage steps every `every` samples, starting at -80 mV.
    static void voltageSteps(long samples, long every) {
        for (long t = 0; t <= samples; ++t) fp_stim[0][t] = (t / every) % 2 == 0 ? -0.08f : 0.0f;
    }
};

TEST_F(TwentyStateGrid, FixedStepFollowsTheMatrixExponentialOverSeconds) {
    // 3 s with a step every half second: carried in single precision the
    // occupancies stall short of equilibrium, and a step taken a stage early
    // shows at every step.
    const long samples = 300000;
    voltageSteps(samples, 50000);
    i_IntegrateMonteCarlo = 0;
    fourstate(samples);
    ASSERT_EQ(DATAPRESENT, 1);
    ASSERT_EQ(NUMRETRY, 0);
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(20);
    p0(0) = 1.0;
    // Every sample within 2e-5; from 10 ms after each step on, where the
    // occupancies settle towards equilibrium, within the float rounding of
    // the stored values.
    double worst = 0.0, worstSettled = 0.0;
    long worstSample = -1, worstSettledSample = -1;
    forEachExactSample(20, rate, p0, samples, 0.01, [&](long k, const Eigen::VectorXd& p) {
        const bool settled = k % 50000 >= 1000;
        for (int s = 1; s <= 20; ++s) {
            const double error = std::fabs(y[s][k + 1] - p(s - 1));
            if (error > worst) {
                worst = error;
                worstSample = k;
            }
            if (settled && error > worstSettled) {
                worstSettled = error;
                worstSettledSample = k;
            }
        }
    });
    EXPECT_LT(worst, 2e-5) << "at sample " << worstSample;
    EXPECT_LT(worstSettled, 1e-7) << "at sample " << worstSettledSample;
}

TEST_F(TwentyStateGrid, OneSampleMapEqualsTheStepsStageByStage) {
    // Steps of the voltage every 40 samples and a stretch that changes at
    // every sample; one to seven steps per sample.
    const long samples = 400;
    voltageSteps(samples, 40);
    for (long t = 200; t < 260; ++t) fp_stim[0][t] = -0.08f + 0.001f * static_cast<float>(t - 200);
    prepareDerivs(integrationInputs());
    float start[NUM_STATES + 1] = {};
    start[1] = 0.7f;
    start[7] = 0.3f;
    const long keep = fixedStepPropagatorMinSamples;
    for (long long m : {1LL, 2LL, 3LL, 7LL}) {
        const double h = 1e-5 / static_cast<double>(m);
        fixedStepPropagatorMinSamples = 0;  // stage by stage throughout
        FixedStepper plain(start, m, h, samples);
        fixedStepPropagatorMinSamples = 1;  // the map wherever the rates hold for a sample or more
        FixedStepper mapped(start, m, h, samples);
        double worst = 0.0;
        for (long k = 0; k < samples; ++k) {
            fixedStepPropagatorMinSamples = 0;
            plain.advance(k);
            fixedStepPropagatorMinSamples = 1;
            mapped.advance(k);
            for (int s = 1; s <= NUM_STATES; ++s)
                worst = std::max(worst, std::fabs(plain.occupancies()[s] - mapped.occupancies()[s]));
        }
        EXPECT_LT(worst, 1e-10) << m << " steps per sample";
    }
    fixedStepPropagatorMinSamples = keep;
}

TEST_F(TwentyStateGrid, RetryWithHalvedStepOnTheOneSampleMap) {
    // One step per sample of 0.5 ms is beyond the stability of the fourth-
    // order step for these rates: the pass fails, the rerun with half the
    // step (the map of two steps) fails too, and so on until it holds.
    adinterval = 0.5f;
    f_integrationsteps = 0.5f;
    voltageSteps(2000, 1000);
    i_IntegrateMonteCarlo = 0;
    fourstate(2000);
    EXPECT_GT(NUMRETRY, 0);
    EXPECT_LT(NUMRETRY, 5);
    EXPECT_EQ(DATAPRESENT, 1);
    EXPECT_EQ(popupsTitled("! Integration Warning"), 1);
    EXPECT_FLOAT_EQ(f_integrationsteps, 0.5f / static_cast<float>(1 << NUMRETRY));
    for (int s = 1; s <= 20; ++s)
        for (int c = 1; c <= 2001; ++c) ASSERT_TRUE(y[s][c] >= -0.01f && y[s][c] <= 1.01f) << s << " " << c;
}

// The trace of an adaptive run follows its points, and where the points rise
// or fall monotonically the trace stays between them (to within the
// precision of the points themselves: the trace follows the integrator's
// solution between them, which carries the integrator's own error).
class AdaptiveTrace : public Integrator {
protected:
    void SetUp() override {
        Integrator::SetUp();
        i_IntegrateMonteCarlo = 2;
        i_pApS = 3;
    }
    // Every sample of fp_output between two neighbouring points that lie on a
    // monotone stretch (the points before and after continue the direction)
    // stays within the values of those two points, give or take 1e-6 and the
    // fraction `relative` of the larger of them.
    static void expectNoOvershoot(double relative = 0.0) {
        const int n = RKnumpts;
        ASSERT_GE(n, 2);
        int checked = 0;
        for (int p = 2; p + 2 <= n; ++p) {
            const double d0 = fp_y[p] - fp_y[p - 1], d1 = fp_y[p + 1] - fp_y[p], d2 = fp_y[p + 2] - fp_y[p + 1];
            const bool rising = d0 >= 0 && d1 >= 0 && d2 >= 0, falling = d0 <= 0 && d1 <= 0 && d2 <= 0;
            if (!rising && !falling) continue;
            const double slack = 1e-6 + relative * std::max(std::fabs(fp_y[p]), std::fabs(fp_y[p + 1]));
            const double lo = std::min(fp_y[p], fp_y[p + 1]) - slack, hi = std::max(fp_y[p], fp_y[p + 1]) + slack;
            for (int t = RK5_delay; t < ul_length; ++t) {
                const double ms = (t - RK5_delay) * static_cast<double>(adinterval);
                if (ms < fp_x[p] || ms > fp_x[p + 1]) continue;
                ++checked;
                ASSERT_TRUE(fp_output[t] >= lo && fp_output[t] <= hi)
                    << "sample " << t << " = " << fp_output[t] << " between points " << fp_y[p] << " and "
                    << fp_y[p + 1];
            }
        }
        EXPECT_GT(checked, 0);
    }
};

TEST_F(AdaptiveTrace, TwoStateRiseIsSmoothAndExact) {
    // 1 -> 2 at 20/s, 2 -> 1 at 10/s: P2(t) = 2/3 (1 - exp(-30 t)).
    gridLink(1, 2, 20.0, 10.0);
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    fourstate(5000);
    ASSERT_EQ(RK5_DATA, 2);
    // The last two points lie many samples apart.
    EXPECT_GT(fp_x[RKnumpts] - fp_x[RKnumpts - 1], 1.0f);
    // Seven points, 25 ms apart at most: the cubic between them is within a
    // few thousandths of the exponential.
    for (int t = 0; t < 5000; ++t) {
        const double exact = 2.0 / 3.0 * (1.0 - std::exp(-30.0 * t * 1e-5));
        ASSERT_NEAR(fp_output[t], exact, 4e-3) << "sample " << t;
        if (t > 0) {
            ASSERT_GE(fp_output[t], fp_output[t - 1]) << "sample " << t;
        }
    }
    expectNoOvershoot();
}

TEST_F(AdaptiveTrace, FiveStateSchemeWithStepsEndsOnTheExactSolution) {
    // The agonist from 5 to 25 ms at 10 uM, the voltage from -60 to +40 mV at
    // 15 ms; then a slow recovery from desensitisation to the end at 150 ms,
    // where the points lie far apart.
    fiveStateAgonist();
    f_initialconditions[1] = 1.0f;
    const long samples = 15000;
    for (long t = 0; t <= samples; ++t) {
        fp_stim[1][t] = t >= 500 && t < 2500 ? 1e-5f : 0.0f;
        fp_stim[0][t] = t < 1500 ? -0.06f : 0.04f;
    }
    fourstate(samples);
    ASSERT_EQ(RK5_DATA, 2);
    EXPECT_EQ(RK5_delay, 500);
    EXPECT_GT(fp_x[RKnumpts - 1] - fp_x[RKnumpts - 2], 0.1f);  // more than ten samples
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(5);
    p0(0) = 1.0;
    double worst = 0.0;
    long worstSample = -1;
    forEachExactSample(5, agonistRate, p0, samples - 1, 0.01, [&](long k, const Eigen::VectorXd& p) {
        const double error = std::fabs(fp_output[k] - p(3));
        if (error > worst) {
            worst = error;
            worstSample = k;
        }
    });
    EXPECT_LT(worst, 1e-4) << "at sample " << worstSample;
    // Near the peak at 3.9 ms the points lie within 2e-5 of the exact
    // solution, which falls by about as much between two of them.
    expectNoOvershoot(f_integrationsteps_RK5);
}

}  // namespace
}  // namespace ivale::enginetest
