// Fitting the rate constants of small schemes to waveforms made from known
// rates: the analytic two-state response (clean and noisy, the noisy fit
// checked against an independent Levenberg-Marquardt fit), fixed and
// constrained rates, a balanced loop, three slots with different stimuli.
#include <Eigen/Dense>

#include "../fit/fit_fixture.h"
#include "wavefit/rate_objective.h"
#include "wavefit/unpack_rates.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

constexpr double KON = 200.0, KOFF = 100.0;
constexpr int LENGTH = 600;

class RateFitTest : public WaveFitTest {};

TEST_F(RateFitTest, TwoStateCleanWaveformGivesBackBothRatesFromSeedsOffByTwo) {
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
    runRateFit();
    EXPECT_LT(relative(K1on, KON), 1e-3) << K1on;
    EXPECT_LT(relative(K1off, KOFF), 1e-3) << K1off;
    EXPECT_EQ(WAVEFORMFITTING, 0);
    EXPECT_EQ(ul_length, 1000);  // put back after the fit
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    EXPECT_TRUE(status == 1 || status == 2) << status;
}

TEST_F(RateFitTest, NoisyWaveformGivesTheLeastSquaresRatesOfAnIndependentSolver) {
    const double sd = 0.01;
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); }, 0.0f, sd);
    gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
    runRateFit();

    // Independent fit of the analytic response to the same compared samples.
    std::vector<double> x, y;
    const int s = 10;  // 0.5 ms
    for (int i = 0; i < 400; ++i) {
        x.push_back((s + i) * static_cast<double>(adinterval));
        y.push_back(fp_output_fit[1][s + i] - fp_output_fit[1][0]);
    }
    Eigen::VectorXd start(2);
    start << KON, KOFF;
    const Eigen::VectorXd best = fittest::referenceLeastSquares(
        x, y, start, [&](const Eigen::VectorXd& p, double t) { return twoState(p(0), p(1), t) - twoState(p(0), p(1), 0.0); });
    EXPECT_LT(relative(K1on, best(0)), 2e-3) << K1on << " vs " << best(0);
    EXPECT_LT(relative(K1off, best(1)), 2e-3) << K1off << " vs " << best(1);
    EXPECT_LT(relative(K1on, KON), 0.05);
    EXPECT_LT(relative(K1off, KOFF), 0.05);
}

TEST_F(RateFitTest, FixedRateStaysPutWhileTheOtherIsFitted) {
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 2.0 * KON, KOFF);
    wave_fixedvar[2] = 1;  // row 2: K2,1
    runRateFit();
    EXPECT_EQ(K1off, KOFF);
    EXPECT_LT(relative(K1on, KON), 1e-3) << K1on;
}

TEST_F(RateFitTest, ConstrainedRateFollowsItsConstraintAtTheFittedRates) {
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 2.0 * KON, 37.0);
    // k(2,1) = 0.5 x k(1,2)
    iconstraints[1][0] = 1;
    iconstraints[1][1] = 2;
    iconstraints[1][2] = 1;
    iconstraints[1][3] = 1;
    iconstraints[1][4] = 2;
    iconstraints[1][5] = 2;
    fconstraints[1] = 0.5f;
    runRateFit();
    EXPECT_EQ(static_cast<float>(K1off), 0.5f * static_cast<float>(K1on));
    EXPECT_LT(relative(K1on, KON), 1e-3) << K1on;
}

TEST_F(RateFitTest, ThreeSlotsWithTheirOwnDrugConcentrationsGiveBackTheBindingRates) {
    // Binding rate in M-1 s-1 times the drug-1 concentration of each slot.
    const double kon = 2.0e6;
    const float conc[4] = {0.0f, 50e-6f, 100e-6f, 200e-6f};
    for (int n = 1; n <= 3; ++n) {
        const double on = kon * conc[n];
        loadSlot(n, LENGTH, [on](double t) { return twoState(on, KOFF, t); }, conc[n]);
    }
    gridLink(1, 2, 2.0 * kon, 0.5 * KOFF);
    kconc1[1][2] = 1;
    runRateFit();
    EXPECT_EQ(i_numcurves, 3);
    EXPECT_LT(relative(K1on, kon), 1e-3) << K1on;
    EXPECT_LT(relative(K1off, KOFF), 1e-3) << K1off;
    // every slot compared its own simulation
    for (int n = 1; n <= 3; ++n) {
        const double on = kon * conc[n];
        const int last = i_wavefitnumplotpts[n] - 1;
        EXPECT_NEAR(fp_fitarray[n][2][last], twoState(on, KOFF, (10 + last) * 0.05), 1e-3) << n;
    }
}

TEST_F(RateFitTest, LoopOfFourStatesStaysBalancedThroughTheFit) {
    // Square 1-2-7-6 (links 1, 6, 10 and 5), balanced; 6 -> 1 balances it.
    gridLink(1, 2, 300.0, 100.0);
    gridLink(2, 7, 200.0, 50.0);
    gridLink(6, 7, 80.0, 120.0);
    gridLink(1, 6, 40.0, 0.0);
    monitoredstate[2] = 0;
    monitoredstate[7] = 1;
    K5off = 100.0 * 50.0 * 80.0 * 40.0 / (300.0 * 200.0 * 120.0);  // forward product = backward product
    iloopconstraints[1][0] = 1;
    const int loop[4] = {1, 2, 7, 6};
    for (int p = 0; p < 4; ++p) iloopconstraints[1][1 + p] = loop[p];
    iloopconstraints[1][9] = 6;
    iloopconstraints[1][10] = 1;
    fourstate(LENGTH);
    std::vector<float> truth(fp_output, fp_output + LENGTH);
    loadSlot(1, LENGTH, [&](double t) { return truth[static_cast<int>(std::lround(t / 0.05))]; });
    // fit K1on and K6on from seeds off by two; the rest held
    const double trueK1on = K1on, trueK6on = K6on;
    K1on *= 2.0;
    K6on *= 0.5;
    K5off = 1.0;  // unbalanced start: the loop sets it at every trial
    for (int p = 1; p <= 8; ++p) wave_fixedvar[p] = 1;
    wave_fixedvar[1] = 0;  // K1,2
    for (int n = 1, p = 1; n <= 31; ++n) {
        if (!*stateSwitch[gridLinks[n].lower] || !*stateSwitch[gridLinks[n].higher]) continue;
        if (n == 6) wave_fixedvar[p] = 0;  // K2,7
        p += 2;
    }
    wave_numiterations = 200;
    wave_numrestarts = 2;
    runRateFit();
    EXPECT_EQ(popupsTitled("! Error"), 0);
    const double forward = K1on * K6on * K10off * K5off;
    const double backward = K1off * K6off * K10on * K5on;
    EXPECT_NEAR(forward / backward, 1.0, 1e-5);
    EXPECT_LT(relative(K1on, trueK1on), 1e-2) << K1on;
    EXPECT_LT(relative(K6on, trueK6on), 1e-2) << K6on;
}

}  // namespace
}  // namespace ivale::wavefittest
