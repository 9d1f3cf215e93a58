// Runge-Kutta integration of the occupancy equations, fixed step and
// adaptive, against analytic solutions and a matrix exponential.
#include <Eigen/Dense>
#include <random>
#include <unsupported/Eigen/MatrixFunctions>

#include "core/runge_kutta.h"
#include "core/simulation_run.h"
#include "tests/engine/engine_fixture.h"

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
    // Up to sample 99 the rate is 2000/s; from sample 100 on (the derivative
    // at the end of the step into sample 100 already) the faster one.
    EXPECT_NEAR(y[1][100], std::exp(-2.0 * 0.99), 2e-6);
    EXPECT_LT(y[1][101], std::exp(-2.0 * 1.0));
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
    prepareDerivs();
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

}  // namespace
}  // namespace ivale::enginetest
