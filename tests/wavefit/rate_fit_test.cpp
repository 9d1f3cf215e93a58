// Fitting the rate constants of small schemes to waveforms made from known
// rates: the analytic two-state response (clean and noisy, the noisy fit
// checked against an independent Levenberg-Marquardt fit), fixed and
// constrained rates, a balanced loop, three slots with different stimuli.
#include <Eigen/Dense>

#include "analysis/fit_doubts.h"
#include "tests/wavefit/slot_one.h"
#include "tests/analysis/fit_fixture.h"
#include "wavefit/rate_objective.h"
#include "wavefit/unpack_rates.h"
#include "tests/wavefit/four_state_scheme.h"
#include "tests/wavefit/rate_check.h"
#include "tests/run_seeds.h"
#include "wavefit_fixture.h"

#include <algorithm>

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

// The samples the fit compares (from 0.5 ms on, 400 of them), as times in ms
// and the fitted slot's rise from its first sample.
void comparedSamples(std::vector<double>& x, std::vector<double>& y) {
    const int s = 10;  // 0.5 ms
    for (int i = 0; i < 400; ++i) {
        x.push_back((s + i) * static_cast<double>(adinterval));
        y.push_back(fp_output_fit[1][s + i] - fp_output_fit[1][0]);
    }
}

TEST_F(RateFitTest, NoisyWaveformGivesTheLeastSquaresRatesOfAnIndependentSolver) {
    const double sd = 0.01;
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); }, 0.0f, sd);
    gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
    runRateFit();

    // Independent fit of the analytic response to the same compared samples.
    std::vector<double> x, y;
    comparedSamples(x, y);
    Eigen::VectorXd start(2);
    start << KON, KOFF;
    const Eigen::VectorXd best = fittest::referenceLeastSquares(
        x, y, start, [&](const Eigen::VectorXd& p, double t) { return twoState(p(0), p(1), t) - twoState(p(0), p(1), 0.0); });
    EXPECT_LT(relative(K1on, best(0)), 2e-3) << K1on << " vs " << best(0);
    EXPECT_LT(relative(K1off, best(1)), 2e-3) << K1off << " vs " << best(1);
    EXPECT_LT(relative(K1on, KON), 0.05);
    EXPECT_LT(relative(K1off, KOFF), 0.05);
}

// The same fit on a response ten thousand times smaller (a conductance of
// 1e-4 pS, noise 1e-6), whose sum of squares is of order 1e-10: the search
// still leaves its seeds and ends at the least-squares rates, at an everyday
// tolerance.
TEST_F(RateFitTest, TinyWaveformObjectiveStillReachesTheLeastSquaresRates) {
    const double scale = 1e-4, sd = 1e-6;
    i_pApS = 1;
    conductance[2] = static_cast<float>(scale);
    fractolerance = 1e-5;
    loadSlot(1, LENGTH, [&](double t) { return scale * twoState(KON, KOFF, t); }, 0.0f, sd);
    gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
    runRateFit();

    std::vector<double> x, y;
    comparedSamples(x, y);
    Eigen::VectorXd start(2);
    start << KON, KOFF;
    const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, start, [&](const Eigen::VectorXd& p, double t) {
        return scale * (twoState(p(0), p(1), t) - twoState(p(0), p(1), 0.0));
    });
    EXPECT_LT(relative(K1on, best(0)), 2e-3) << K1on << " vs " << best(0);
    EXPECT_LT(relative(K1off, best(1)), 2e-3) << K1off << " vs " << best(1);
}

// Every trial of a fit runs with rates of its own: the model's rates stay
// as they were through a run's trials and change only where a run ends, at
// its best point, which the next run starts from. Watched at every pass of
// the three runs: the model holds at most three sets of rates, the start's
// and those of the first two runs' ends. Before, every trial wrote its
// rates into the model and the fit read them back.
std::vector<std::pair<double, double>> modelRatesSeen;
void watchModel() { modelRatesSeen.emplace_back(K1on, K1off); }

TEST_F(RateFitTest, TrialsLeaveTheModelAsItIsUntilARunEnds) {
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
    modelRatesSeen.clear();
    setWaveFitEventHook(watchModel);
    runRateFit();
    setWaveFitEventHook(nullptr);
    ASSERT_FALSE(modelRatesSeen.empty());
    EXPECT_EQ(modelRatesSeen.front(), std::make_pair(2.0 * KON, 0.5 * KOFF)) << "the first run starts from the model";
    auto distinct = [](std::vector<std::pair<double, double>> seen) {
        std::sort(seen.begin(), seen.end());
        return std::unique(seen.begin(), seen.end()) - seen.begin();
    };
    EXPECT_GT(modelRatesSeen.size(), 30u);
    EXPECT_LE(distinct(modelRatesSeen), 3);
    EXPECT_LT(relative(K1on, KON), 1e-3) << K1on;
    EXPECT_LT(relative(K1off, KOFF), 1e-3) << K1off;
}

// Responses with little noise riding on a plateau far from 0, and responses
// whose sums of squares are of order 1e-10 and 1e10: the rate fit ends at the
// least-squares rates of an independent solver, its sum of squares (the
// fit's own objective at both sets of rates) within a thousandth of theirs.
TEST_F(RateFitTest, RateFitReachesTheLeastSquaresMinimumWhateverItsPlateauAndScale) {
    struct Case {
        const char* what;
        double scale, plateau, noise;
    };
    const Case cases[] = {
        {"no plateau", 1.0, 0.0, 1e-6},
        {"plateau 1e3 x the noise", 1.0, 1e-3, 1e-6},
        {"plateau 1e6 x the noise", 1.0, 1.0, 1e-6},
        {"sum of squares of order 1e-10", 0.1, 0.0, 5e-7},
        {"sum of squares of order 1e10", 5e9, 1e9, 5000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        i_pApS = 1;
        conductance[2] = static_cast<float>(c.scale);
        fractolerance = 1e-5;   // an everyday tolerance
        wave_numrestarts = 1;   // one run, as a fit starts by default
        loadSlot(1, LENGTH, [&](double t) { return c.plateau + c.scale * twoState(KON, KOFF, t); }, 0.0f, c.noise);
        gridLink(1, 2, 2.0 * KON, 0.5 * KOFF);
        runRateFit();
        ASSERT_EQ(collectFreeRates().size(), 2);

        std::vector<double> x, y;
        for (int i = 0; i < i_wavefitnumplotpts[1]; ++i) {
            x.push_back(fp_fitarray[1][0][i] * static_cast<double>(adinterval));   // row 0: sample numbers
            y.push_back(fp_fitarray[1][1][i]);
        }
        Eigen::VectorXd start(2);
        start << KON, KOFF;
        const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, start, [&](const Eigen::VectorXd& p, double t) {
            return c.scale * (twoState(p(0), p(1), t) - twoState(p(0), p(1), 0.0));
        });
        // The fit's own objective at the fitted and at the independent rates.
        const double reached = objectiveAt(wave_sumofsquares, {K1on, K1off});
        const double least = objectiveAt(wave_sumofsquares, {best(0), best(1)});
        EXPECT_LT(reached, 1.001 * least) << K1on << ", " << K1off << " against " << best(0) << ", " << best(1);
        EXPECT_NEAR(least / (x.size() * c.noise * c.noise), 1.0, 0.3) << "the minimum is the noise's";
    }
}

// A clean two-state response (200 and 100 s-1) fitted with K1,2 limited to
// 100 to 150 s-1: the fit ends on the limit, never beyond it, and the rates
// it puts into the model are within 1 % of the least sum of squares within
// the limits in the fit's own objective (the least found apart from the fit:
// a grid over both rates on the analytic response, narrowed twice), and the
// sum-of-squares box shows that objective at those rates.
TEST_F(RateFitTest, RateFitWhoseLimitBindsEndsOnItAtTheBestWithinTheLimits) {
    constexpr double ON_LO = 100.0, ON_HI = 150.0, OFF_LO = 10.0, OFF_HI = 1000.0;
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 120.0, 80.0);
    wave_hiloparameter[1][0] = ON_LO;
    wave_hiloparameter[1][1] = ON_HI;
    wave_hiloparameter[2][0] = OFF_LO;
    wave_hiloparameter[2][1] = OFF_HI;
    runRateFit();
    EXPECT_GE(K1on, ON_LO);
    EXPECT_LE(K1on, ON_HI);
    EXPECT_GT(K1on, 0.999 * ON_HI) << "the limit binds";
    EXPECT_GE(K1off, OFF_LO);
    EXPECT_LE(K1off, OFF_HI);

    std::vector<double> x, y;
    for (int i = 0; i < i_wavefitnumplotpts[1]; ++i) {
        x.push_back(fp_fitarray[1][0][i] * static_cast<double>(adinterval));   // row 0: sample numbers
        y.push_back(fp_fitarray[1][1][i]);
    }
    auto analytic = [&](double on, double off) {
        double squares = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double r = twoState(on, off, x[i]) - twoState(on, off, 0.0) - y[i];
            squares += r * r;
        }
        return squares;
    };
    double bestOn = ON_LO, bestOff = OFF_LO, least = HUGE_VAL;
    double a0 = ON_LO, a1 = ON_HI, b0 = std::log(OFF_LO), b1 = std::log(OFF_HI);
    for (int zoom = 0; zoom < 3; ++zoom) {
        constexpr int N = 100;
        for (int i = 0; i <= N; ++i)
            for (int j = 0; j <= N; ++j) {
                const double on = a0 + (a1 - a0) * i / N, off = std::exp(b0 + (b1 - b0) * j / N);
                const double squares = analytic(on, off);
                if (squares < least) {
                    least = squares;
                    bestOn = on;
                    bestOff = off;
                }
            }
        const double da = 3.0 * (a1 - a0) / N, db = 3.0 * (b1 - b0) / N;
        a0 = std::max(ON_LO, bestOn - da);
        a1 = std::min(ON_HI, bestOn + da);
        b0 = std::max(std::log(OFF_LO), std::log(bestOff) - db);
        b1 = std::min(std::log(OFF_HI), std::log(bestOff) + db);
    }
    ASSERT_GT(bestOn, 0.999 * ON_HI) << "the least within the limits lies on the limit";

    double box = 0.0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, box);
    const double fitted = objectiveAt(wave_sumofsquares, {K1on, K1off});
    EXPECT_LT(fitted, 1.01 * objectiveAt(wave_sumofsquares, {bestOn, bestOff})) << K1on << ", " << K1off << " against " << bestOn << ", " << bestOff;
    EXPECT_NEAR(box, fitted / static_cast<double>(x.size()), 1e-6 * box);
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

// ---------------------------------------------------------------- what a fit leaves of the model

TEST_F(RateFitTest, GridFitKeepsStoredRatesOfSwitchedOffStatesAndFixedRatesToTheLastDigit) {
    const double koff = 100.1;  // no float holds it
    loadSlot(1, LENGTH, [&](double t) { return twoState(KON, koff, t); });
    gridLink(1, 2, 2.0 * KON, koff);
    // link 2-7 and 7-12 are kept in the grid model while state 7 is off
    K6on = 600.1;
    K6off = 33.3;
    K15on = 0.7;
    K15off = 1.0 / 3.0;
    wave_fixedvar[2] = 1;  // row 2: K2,1
    runRateFit();
    EXPECT_EQ(K6on, 600.1);
    EXPECT_EQ(K6off, 33.3);
    EXPECT_EQ(K15on, 0.7);
    EXPECT_EQ(K15off, 1.0 / 3.0);
    EXPECT_EQ(K1off, koff);
    EXPECT_LT(relative(K1on, KON), 1e-3) << K1on;
}

// Trials whose constraint gives no rate above 0 (a difference below 0) are
// scored as the worst fit, never reach the model, and are reported once; a
// constraint that gives no rate even at the model's own rates (a quotient by
// a rate of 0) refuses the fit before it starts, in one message.
double lowestBackwardRate = 0.0;
void watchBackwardRate() { lowestBackwardRate = std::min(lowestBackwardRate, K1off); }

TEST_F(RateFitTest, ConstraintThatGivesNoRateIsScoredAsTheWorstFitAndNeverEntersTheModel) {
    struct Case {
        const char* what;
        int op;
        float F;
        int i2, j2;       // reference rate
        double seedOn;    // start of K1,2
        bool fits;        // some trials are usable: the fit finds the rates; else it is refused
    } cases[] = {
        {"F - k(1,2), trials above 500 refused", 1, 500.0f, 1, 2, 450.0, true},
        {"F / k(1,3), never a rate", 3, 5.0f, 1, 3, 2.0 * KON, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const double on = 200.0, off = 300.0;  // off = 500 - on
        loadSlot(1, LENGTH, [&](double t) { return twoState(on, off, t); });
        gridLink(1, 2, c.seedOn, 77.0);
        const int record[6] = {1, 2, 1, c.i2, c.j2, c.op};
        std::copy(record, record + 6, iconstraints[1]);
        fconstraints[1] = c.F;
        wave_hiloparameter[1][1] = 1e4;
        lowestBackwardRate = K1off;
        setWaveFitEventHook(watchBackwardRate);
        runRateFit();
        setWaveFitEventHook(nullptr);
        int told = 0;
        for (const auto& p : ui::test::popups()) told += p.text.find("Rate constraint 1 gives k2,1") != std::string::npos;
        EXPECT_EQ(told, 1);
        // no run meets a rate that is not a number; the refusal is the one error
        EXPECT_EQ(popupsTitled("! Error"), c.fits ? 0 : 1);
        EXPECT_GT(lowestBackwardRate, 0.0);
        EXPECT_TRUE(std::isfinite(K1off) && K1off > 0.0) << K1off;
        if (c.fits) {
            EXPECT_LT(relative(K1on, on), 1e-2) << K1on;
            EXPECT_EQ(static_cast<float>(K1off), 500.0f - static_cast<float>(K1on));
        } else {
            EXPECT_EQ(K1off, 77.0);
            EXPECT_EQ(K1on, c.seedOn);
        }
    }
}

// A trial whose simulation is refused (no transition left) or fails (rates
// far beyond what the integration step can follow) is scored as the worst
// fit, not by the zeros or the partial trace it left.
TEST_F(RateFitTest, RefusedOrFailedSimulationScoresAsTheWorstFit) {
    struct Case {
        const char* what;
        double on, off;
    } cases[] = {{"refused: no transition", 0.0, 0.0}, {"failed: integration overflows", 1e30, 1e30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
        gridLink(1, 2, c.on, c.off);
        showSettings();
        pressOneStep();
        double ssq = 0.0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, ssq);
        EXPECT_DOUBLE_EQ(ssq, WAVE_TRIAL_PENALTY / static_cast<double>(pointsInFit()));
    }
}

// A fit that starts at rates (4e5 s-1 in all) that the fixed step of
// 0.025 ms cannot follow: those trials fail at the user's step and rerun with
// halved steps, but every trial starts again at the user's step, the fit
// ends, and the step setting after it is the one before it. Outside a fit the
// same run halves the setting and says so.
TEST_F(RateFitTest, TrialsWhoseIntegrationFailsLeaveTheStepSettingAsItWas) {
    loadSlot(1, LENGTH, [](double t) { return twoState(KON, KOFF, t); });
    gridLink(1, 2, 3e5, 1e5);
    wave_numrestarts = 2;
    ASSERT_EQ(f_integrationsteps, 0.025f);
    runRateFit();
    EXPECT_EQ(f_integrationsteps, 0.025f);
    EXPECT_EQ(WAVEFORMFITTING, 0);
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    EXPECT_TRUE(status == 1 || status == 2) << status;
    EXPECT_EQ(popupsTitled("! Integration Warning"), 0);

    ui::test::clearPopups();
    gridLink(1, 2, 3e5, 1e5);
    fourstate(LENGTH);
    EXPECT_LT(f_integrationsteps, 0.025f);
    EXPECT_TRUE(popupSaid("Max Step Size was decreased during integration."));
}

// ---------------------------------------------------------------- a free fit of three states

// C1 <-> C2 <-> O3 with binding of drug 1 (kon in M-1 s-1) under a pulse of
// 100 uM from 2 ms to 22 ms, the open state 3 monitored: its response to the
// pulse at the true rates fills slot 1, and the model holds the start rates.
constexpr double TRUE_KON = 1e6, TRUE_KOFF = 50.0, TRUE_BETA = 400.0, TRUE_ALPHA = 200.0;
constexpr int PULSE_LENGTH = 1000;

float drugPulse(int i) { return i >= 40 && i < 440 ? 1e-4f : 0.0f; }

void loadBindingScheme(double kon, double koff, double beta, double alpha) {
    auto link = [](int a, int b, double on, double off) {
        const int n = gridLinkBetween(a, b);
        *gridRateOn[n] = on;
        *gridRateOff[n] = off;
        *stateSwitch[a] = iSonoff[a] = 1;
        *stateSwitch[b] = iSonoff[b] = 1;
    };
    link(1, 2, TRUE_KON, TRUE_KOFF);
    link(2, 3, TRUE_BETA, TRUE_ALPHA);
    kconc1[1][2] = 1;
    monitoredstate[2] = 0;
    monitoredstate[3] = 1;
    for (int i = 0; i < PULSE_LENGTH; ++i) fp_stim[1][i] = drugPulse(i);
    fourstate(PULSE_LENGTH);
    std::vector<float> truth(fp_output, fp_output + PULSE_LENGTH);
    for (int i = 0; i < PULSE_LENGTH; ++i) {
        fp_output_fit[1][i] = truth[i];
        fp_conc_fit[1][1][i] = drugPulse(i);
    }
    testing::takeSlotOne(PULSE_LENGTH);
    link(1, 2, kon, koff);
    link(2, 3, beta, alpha);
}

// The free fit of the four rates from 2.5e6, 20, 150 and 500 (three runs of
// at most 300 evaluations at an everyday tolerance of 1e-5), from ten
// starts: a run that reports convergence is at the true rates; any other
// is marked not to be trusted in red with the reason that ended it in the
// text box. Without the mend some runs stopped at kon 5.8e6,
// koff 1506, beta 174, alpha 18 and reported convergence.
TEST_F(RateFitTest, FreeFitOfThreeStatesReportsConvergedOnlyAtTheTruth) {
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        SetUp();
        setWindows(0.5f, 900, 0);
        fractolerance = 1e-5;
        testing::useRunSeeds(run);
        loadBindingScheme(2.5e6, 20.0, 150.0, 500.0);
        ui::setCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, ui::COLOR_BLACK);
        runRateFit();
        int status = 0, colour = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, colour);
        // The reason that ended the fit, said in the text box.
        const char* why = searchEndReason(lastFitDoubts.end);
        const bool told = why && textBoxSays(std::string("Fit result not to be trusted: ") + why + ".");
        if (status == 2) {
            EXPECT_NE(why, nullptr);
            EXPECT_EQ(colour, ui::COLOR_RED);
            EXPECT_TRUE(told);
            // The limit is the reason only where the evaluations ran out.
            if (lastFitDoubts.end == SearchEnd::EvaluationLimit) {
                int evaluations = 0;
                ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
                EXPECT_GT(evaluations, 300);
            }
            continue;
        }
        ASSERT_EQ(status, 1);
        EXPECT_FALSE(lastFitDoubts.any());
        EXPECT_EQ(colour, ui::COLOR_BLACK);
        EXPECT_FALSE(told);
        EXPECT_LT(relative(K1on, TRUE_KON), 1e-2) << K1on;
        EXPECT_LT(relative(K1off, TRUE_KOFF), 1e-2) << K1off;
        EXPECT_LT(relative(K2on, TRUE_BETA), 1e-2) << K2on;
        EXPECT_LT(relative(K2off, TRUE_ALPHA), 1e-2) << K2off;
    }
}

// ---------------------------------------------------------------- a free fit of four states

// The free fit of the six rates of C1 <-> C2 <-> O3 <-> D4
// (four_state_scheme.h) from the panel's Start button with 1500 evaluations,
// 4 restarts and a tolerance of 1e-10, from start `k` (every true rate times
// 1/10 to 10) under protocol `p`. A run that reports convergence ends at the
// true rates, or at a point this test's own local check
// (Levenberg-Marquardt, rate_check.h) cannot lower by a thousandth: a
// minimum. A run on a plateau, where a rate other than the binding rate has
// run beyond the sampling (a time constant below the 0.1 ms sample
// interval), is marked not to be trusted in red and says which rates the
// waveforms do not determine. The Evaluations box shows the evaluations of
// all the fit's runs.
class FourStateFitTest : public WaveFitTest {
protected:
    void fit(int protocol, int k);
};

void FourStateFitTest::fit(int protocol, int k) {
    const testing::FourStateProtocol& p = testing::FOUR_STATE_PROTOCOLS[protocol];
    SCOPED_TRACE(::testing::Message() << p.what << ", start " << k);
    SetUp();
    setWindows(0.5f, p.length - 10, 0);
    testing::writeFourStateScheme(p);
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    recountSlots();
    testing::useRunSeeds(k);
    double rates[6];
    testing::fourStateStart(k, rates);
    testing::setFourStateRates(rates);
    ui::setCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, ui::COLOR_BLACK);
    runRateFit();

    int status = 0, colour = 0, evaluations = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, colour);
    ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
    // Each run's closing line (the newest first) counts its own evaluations,
    // names the run, and counts the fit's so far as the box does.
    int lines = 0, runs = 0, summed = 0, firstSoFar = -1;
    ui::getNumTextBoxLines(panelHandleFitData, FITDATA_TEXTBOX, lines);
    for (int q = 0; q < lines; ++q) {
        std::string line;
        ui::getTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, q, line);
        int n = 0, run = 0, of = 0, soFar = 0;
        if (std::sscanf(line.c_str(), "numevals=%d", &n) != 1) continue;
        ++runs, summed += n;
        EXPECT_EQ(std::sscanf(line.c_str(), "numevals=%*d in run %d of %d (%d in the fit)", &run, &of, &soFar), 3)
            << line;
        EXPECT_EQ(run, 5 - runs) << line;
        EXPECT_EQ(of, 4) << line;
        if (firstSoFar < 0) firstSoFar = soFar;
    }
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(evaluations, summed);
    EXPECT_EQ(evaluations, firstSoFar);

    testing::getFourStateRates(rates);
    bool atTruth = true, plateau = false;
    for (int r = 0; r < 6; ++r) {
        atTruth = atTruth && relative(rates[r], testing::FOUR_STATE_TRUTH[r]) < 1e-2;
        plateau = plateau || (r > 0 && rates[r] > 1000.0 / adinterval);
    }
    const std::string rateList = ::testing::PrintToString(std::vector<double>(rates, rates + 6));
    if (status == 1 && !atTruth) {
        const NearbyMinimum nearby = lowestNearby(20);
        EXPECT_GT(nearby.lowest, (1.0 - 1e-3) * nearby.start) << "converged short of a minimum at " << rateList;
    }
    if (plateau) {
        EXPECT_NE(status, 1) << rateList;
        EXPECT_TRUE(lastFitDoubts.any()) << rateList;
        EXPECT_FALSE(lastFitDoubts.checkedUndetermined.empty()) << rateList;
        EXPECT_EQ(colour, ui::COLOR_RED);
        EXPECT_TRUE(textBoxSays("the fitted waveforms do not determine")) << rateList;
    }
    if (status == 1) {
        EXPECT_FALSE(lastFitDoubts.any());
        EXPECT_EQ(colour, ui::COLOR_BLACK);
    }
}

// The 50 ms pulse of 100 uM, then the 10 ms pulse of 1 mM, from the starts
// of testing::FOUR_STATE_STARTS: at the truth, at a genuine local minimum,
// and on plateaus of undetermined rates. Without the mend the plateaus of
// start 27 of the first and starts 10 and 39 of the second were reported
// converged, unmarked, and the Evaluations box showed the last run's
// evaluations only.
TEST_F(FourStateFitTest, UnderALongPulseEndsAtAMinimumOrSaysWhatItCannotDetermine) {
    for (const testing::FourStateStart& start : testing::FOUR_STATE_STARTS)
        if (start.protocol == 0) fit(start.protocol, start.k);
}

TEST_F(FourStateFitTest, UnderAShortPulseEndsAtAMinimumOrSaysWhatItCannotDetermine) {
    for (const testing::FourStateStart& start : testing::FOUR_STATE_STARTS)
        if (start.protocol == 1) fit(start.protocol, start.k);
}

}  // namespace
}  // namespace ivale::wavefittest
