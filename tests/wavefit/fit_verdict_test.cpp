// The verdict on a rate fit whose rates end on their limits, and on fits to
// exact data: a rate a limit holds is named as held by that limit (the fit
// then never shows status 1 without naming it, and the others are not called
// undetermined for it); a bounded minimum is not blamed on the data; a claim
// of convergence stands only at the truth or at a minimum this test's own
// local check confirms; and on noisy data the standard errors decide which
// rates the waveform determines.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/fit_doubts.h"
#include "tests/analysis/least_squares.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/five_state_scheme.h"
#include "tests/wavefit/four_state_scheme.h"
#include "tests/wavefit/rate_check.h"
#include "shared/main_graph.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

class FitVerdict : public WaveFitTest {
protected:
    int status() const {
        int s = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, s);
        return s;
    }
    int colour() const {
        int c = 0;
        ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, c);
        return c;
    }
    // The five-state scheme (five_state_scheme.h) with K2,1 at 100 /s in
    // `truth`, its exact response in slot 1, fitted from start `start`
    // (every rate 1/10 to 10 times the truth) at the fixed integration step
    // `stepMs` (0: the scheme's, 0.05 ms); the rates it ends at.
    // With `limited` (a rate's index) the upper limit of that rate is set
    // `factor` times its truth, and its start pulled within it.
    void fitFiveStatesFrom(int start, double truth[testing::FIVE_STATE_RATES],
                           double rates[testing::FIVE_STATE_RATES], float stepMs = 0.0f, int limited = -1,
                           double factor = 0.0) {
        setWindows(0.5f, testing::FIVE_STATE_LENGTH - 10, 0);
        std::copy(testing::FIVE_STATE_TRUTH, testing::FIVE_STATE_TRUTH + testing::FIVE_STATE_RATES, truth);
        truth[1] = 100.0;
        testing::writeFiveStateScheme(truth);
        if (stepMs > 0.0f) f_integrationsteps = stepMs;
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
        recountSlots();
        testing::useRunSeeds(start);
        testing::fiveStateStart(start, truth, rates);
        const double limit = limited >= 0 ? factor * truth[limited] : 0.0;
        if (limited >= 0) rates[limited] = std::min(rates[limited], limit);
        testing::setFiveStateRates(rates);
        if (limited >= 0) wave_hiloparameter[limited + 1][1] = limit;
        runRateFit();
        testing::getFiveStateRates(rates);
    }
    // The verdict names rate `name` as held by its lower or upper limit, in
    // the doubts and in the text box.
    static bool namedHeld(const std::string& name, bool upper) {
        const std::string clause = name + " at its " + (upper ? "upper" : "lower") + " limit";
        bool listed = false;
        for (const HeldParameter& h : lastFitDoubts.held) listed = listed || (h.name == name && h.upper == upper);
        return listed && textBoxSays(clause);
    }
};

// C1 <-> O2 <-> I3 started in C1, the open state's relaxation over 95 ms at
// 0.05 ms: the rates 1000, 200, 300 and `recovery` /s. Fitted (1000
// evaluations, 3 restarts, tolerance 1e-8) from 500 to 650, 100, 100 and 5.
void loadThreeStates(double recovery) {
    auto link = [](int a, int b, double on, double off) {
        const int n = gridLinkBetween(a, b);
        *gridRateOn[n] = on;
        *gridRateOff[n] = off;
        *stateSwitch[a] = iSonoff[a] = 1;
        *stateSwitch[b] = iSonoff[b] = 1;
    };
    link(1, 2, 1000.0, 200.0);
    link(2, 3, 300.0, recovery);
    testing::loadPulseResponse(2000, 1900, [](int) { return 0.0f; });
    wave_numiterations = 1000;
    wave_numrestarts = 3;
    fractolerance = 1e-8;
}

// A user's limits that bind (K1,2 at most 700, K2,3 at most 200; K3,2 at
// most 6, which its best value within the others, 4.4, leaves free), and a
// rate whose truth is 0 ending on the default lower limit of 1e-3 /s, where
// the waveforms no longer depend on it. Without the mend every such fit
// showed status 1 in black with no word of a limit.
TEST_F(FitVerdict, ARateOnAUsersOrTheDefaultLimitIsNamedAsHeldByIt) {
    struct Case {
        const char* what;
        double recovery;
        double upper[5];                     // upper limits of rows 1 to 4 (0: the default)
        std::vector<std::pair<std::string, bool>> held;   // rate, at its upper limit
        std::vector<std::string> free;       // rates no limit holds
    };
    const Case cases[] = {
        {"the user's limits bind", 10.0, {0.0, 700.0, 0.0, 200.0, 6.0}, {{"K1,2", true}, {"K2,3", true}},
         {"K2,1", "K3,2"}},
        {"K3,2 runs to the default lower limit", 0.0, {}, {{"K3,2", false}}, {"K1,2", "K2,1", "K2,3"}},
    };
    for (const Case& c : cases) {
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(::testing::Message() << c.what << ", start " << start);
            SetUp();
            setWindows(0.5f, 1900, 0);
            loadThreeStates(c.recovery);
            for (int row = 1; row <= 4; ++row)
                if (c.upper[row] > 0.0) wave_hiloparameter[row][1] = c.upper[row];
            testing::useRunSeeds(start);
            gridLink(1, 2, 500.0 + 150.0 * start, 100.0);
            gridLink(2, 3, 100.0, 5.0);
            runRateFit();
            const std::string said = fitDoubtText(lastFitDoubts, 10);
            for (const auto& [name, upper] : c.held) EXPECT_TRUE(namedHeld(name, upper)) << name << ": " << said;
            for (const std::string& name : c.free) {
                EXPECT_EQ(said.find(name + " at its"), std::string::npos) << said;
                EXPECT_EQ(said.find(name + " of"), std::string::npos) << said;
            }
            EXPECT_EQ(said.find("do not determine"), std::string::npos) << said;
            // Status 1 never without the held rate named: a held rate is
            // a doubt, shown in red.
            EXPECT_NE(status(), 1) << said;
            EXPECT_EQ(colour(), ui::COLOR_RED);
        }
    }
}

// The fit of the three states under limits that truly bind (K1,2 at most
// 700 and K2,3 at most 200 /s, as above), run after run as the Start button
// makes them (3 runs): its first run ends on the limits and goes on from the
// fit's other starts; the later runs, each from the end the one before
// reached, try them no more: the other starts are tried once in a fit, not
// once in every run.
TEST_F(FitVerdict, TheOtherStartsOfAnEndOnALimitAreTriedOnceInAFitNotInEveryRun) {
    setWindows(0.5f, 1900, 0);
    loadThreeStates(10.0);
    wave_hiloparameter[1][1] = 700.0;
    wave_hiloparameter[3][1] = 200.0;
    wave_hiloparameter[4][1] = 6.0;
    testing::useRunSeeds(0);
    gridLink(1, 2, 500.0, 100.0);
    gridLink(2, 3, 100.0, 5.0);
    prepareWorkingStimulus();
    WAVEFORMFITTING = 1;
    WaveFit fit;
    std::vector<int> tried;   // other starts tried, run by run
    for (inumrestart = 2; inumrestart < wave_numrestarts + 2;) {
        wavefit_firstvertex(fit, inumrestart++);
        wave_simplex(fit);
        tried.push_back(fit.result.otherStartsTried);
        wave_extract(fit, 1);
        clearMainGraph();
    }
    WAVEFORMFITTING = 0;
    ASSERT_EQ(tried.size(), 3u);
    EXPECT_GT(tried[0], 0);
    EXPECT_EQ(tried[1], 0);
    EXPECT_EQ(tried[2], 0);
    // The rates end on the limits that bind.
    EXPECT_NEAR(*gridRateOn[gridLinkBetween(1, 2)], 700.0, 1e-6 * 700.0);
    EXPECT_NEAR(*gridRateOn[gridLinkBetween(2, 3)], 200.0, 1e-6 * 200.0);
}

// The five-state scheme with the unbinding rate K2,1 at 100 /s (five_state_
// scheme.h otherwise), exact data, from start 204 (every rate 1/10 to 10
// times the truth): the search ends a run at a local minimum with K2,1 on
// its default lower limit of 1e-3 /s, a sum of squares far above the
// truth's, where the waveforms do not depend on K2,1 any more. The fit goes
// on from its other starts (the end with K2,1 pulled back inside its range
// among them) and ends at the truth, converged, naming no limit, where the
// run alone ends on the limit as if the limit held K2,1.
TEST_F(FitVerdict, ARunEndedOnALimitInALocalMinimumGoesOnToTheTruth) {
    double truth[testing::FIVE_STATE_RATES], rates[testing::FIVE_STATE_RATES];
    fitFiveStatesFrom(204, truth, rates);
    const std::string said = fitDoubtText(lastFitDoubts, 10);
    for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) EXPECT_LT(relative(rates[r], truth[r]), 1e-3) << "rate " << r;
    EXPECT_EQ(said, "");
    EXPECT_EQ(status(), 1);
}

// The five-state scheme C1-C2-C3-O4-D5 (five_state_scheme.h) with K2,1 at
// 100 /s, exact data, 5000 evaluations, 3 restarts, tolerance 1e-6, from new
// starts: a fit that shows status 1 ends at the truth, or at a minimum this
// test's own check confirms: bounded Levenberg-Marquardt in the rates, its
// differences resolved above the rounding of the simulated waveforms
// (rate_check.h), lowers its sum of squares by less than a tenth in 300
// evaluations. Any other end is marked in red. Without the mend these starts
// showed status 1 with K2,1 at 0.34, 0.39 and 0.0022 /s (sums of squares of
// 9e-6 and 9e-8, against 1e-13 at the truth), which that check lowered by a
// quarter to a third at once: the best single step of the check of the claim
// lowered the sum by hardly more than the rounding it allows for.
class FiveStateVerdict : public FitVerdict, public ::testing::WithParamInterface<int> {};

TEST_P(FiveStateVerdict, StatusOneOnlyAtTheTruthOrAtAMinimumAnIndependentCheckConfirms) {
    double truth[testing::FIVE_STATE_RATES], rates[testing::FIVE_STATE_RATES];
    fitFiveStatesFrom(GetParam(), truth, rates);
    const std::string rateList = ::testing::PrintToString(std::vector<double>(rates, rates + testing::FIVE_STATE_RATES));
    if (status() != 1) {
        EXPECT_TRUE(lastFitDoubts.any()) << rateList;
        EXPECT_EQ(colour(), ui::COLOR_RED);
        return;
    }
    EXPECT_FALSE(lastFitDoubts.any()) << rateList;
    bool atTheTruth = true;
    for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) atTheTruth = atTheTruth && relative(rates[r], truth[r]) < 1e-2;
    if (atTheTruth) return;
    const NearbyMinimum nearby = lowestNearbyBounded(truth, 300);
    EXPECT_GT(nearby.lowest, 0.9 * nearby.start)
        << "status 1 at a sum of squares of " << nearby.start << ", lowered to " << nearby.lowest << " at " << rateList;
}

INSTANTIATE_TEST_SUITE_P(NewStarts, FiveStateVerdict, ::testing::Values(205, 242, 251));

// The four-state scheme (four_state_scheme.h) with K2,1 at 300 /s, exact
// data under the 1 mM pulse, K1,2 fixed at its truth, from start 3 (the
// other rates 1/10 to 10 times the truth): the fit ends in a local minimum
// (a sum of squares of 0.014 against 1e-14 at the truth, computed here) with
// K3,2 at 1.018e-3 /s, a hair above its default lower limit, where the
// waveforms no longer depend on it: the sum of squares at the limit is the
// same within the residual variance, and it rises further in (at ten times
// the value). The verdict names K3,2 at its limit with the advice that the
// fit may have stopped in a local minimum, and not that the waveforms do not
// determine it; without the mend it said "K3,2 of 0.001018: the fitted
// waveforms do not determine it".
TEST_F(FitVerdict, ARateAHairAboveItsLimitInALocalMinimumIsNamedAtItsLimit) {
    double truth[6];
    std::copy(testing::FOUR_STATE_TRUTH, testing::FOUR_STATE_TRUTH + 6, truth);
    truth[1] = 300.0;
    const testing::FourStateProtocol& p = testing::FOUR_STATE_PROTOCOLS[1];
    testing::useBindingScheme(0.1f);
    testing::setFourStateRates(truth);
    testing::loadPulseResponse(p.length, p.length - 10,
                               [&p](int i) { return i >= 20 && i < p.pulseEnd ? p.concentration : 0.0f; });
    fractolerance = 1e-10;
    wave_numiterations = 1500;
    wave_numrestarts = 4;
    double rates[6];
    testing::fourStateStart(3, rates);
    rates[0] = truth[0];
    rates[1] *= truth[1] / testing::FOUR_STATE_TRUTH[1];
    testing::setFourStateRates(rates);
    wave_fixedvar[1] = 1;
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    recountSlots();
    testing::useRunSeeds(3);
    runRateFit();
    testing::getFourStateRates(rates);
    const std::string said = fitDoubtText(lastFitDoubts, 10);
    ASSERT_GT(rates[3], 1e-3);
    ASSERT_LT(rates[3], 1.05e-3) << "the case: K3,2 ends a hair above its lower limit";

    // The objective of the free rates K2,1, K2,3, K3,2, K3,4 and K4,3.
    auto at = [&](double k32) {
        return objectiveAt(wave_sumofsquares, {rates[1], rates[2], k32, rates[4], rates[5]});
    };
    const double end = at(rates[3]);
    const double variance = end / (p.length - 10 - 5);
    EXPECT_LT(std::fabs(at(1e-3) - end), variance) << "the waveforms cannot tell K3,2 from its limit";
    EXPECT_GT(at(10.0 * rates[3]), end) << "further in the sum of squares rises";
    EXPECT_LT(objectiveAt(wave_sumofsquares, {truth[1], truth[2], truth[3], truth[4], truth[5]}), 1e-6 * end)
        << "the truth lies far lower: a local minimum";

    EXPECT_TRUE(namedHeld("K3,2", false)) << said;
    EXPECT_NE(said.find("K3,2 at its lower limit, where the fitted waveforms no longer depend on it: the fit may "
                        "have stopped in a local minimum"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("do not determine"), std::string::npos) << said;
    EXPECT_NE(status(), 1) << said;
    EXPECT_EQ(colour(), ui::COLOR_RED);
}

// The five-state scheme with K2,1 at 100 /s (exact data sampled every 0.1
// ms) fitted at a fixed integration step of 0.025 ms. From start 276 the fit
// ends at a sum of squares of 2.3 with K3,4 at 1.5e6 /s, its time constant
// far below the step: the program's curve there is the step's. Levenberg-
// Marquardt on the exact model (matrix exponentials, five_state_scheme.h)
// from the fitted rates lowers the sum of squares twelvefold: the minimum
// belongs to the step, not to the model. The verdict says the fast rates are
// fast for the step, with the remedy, and does not say that the waveforms do
// not determine them; without the mend it named K3,4 among the rates "the
// fitted waveforms do not determine". From start 201 the fit ends at the
// truth, its rates slow for the step, and says nothing.
TEST_F(FitVerdict, RatesFastForTheIntegrationStepAreSaidToBeSo) {
    struct Case {
        int start;
        bool fast;
    };
    for (const Case c : {Case{276, true}, Case{201, false}}) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start);
        SetUp();
        double truth[testing::FIVE_STATE_RATES], rates[testing::FIVE_STATE_RATES];
        fitFiveStatesFrom(c.start, truth, rates, 0.025f);
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        if (!c.fast) {
            EXPECT_EQ(status(), 1) << said;
            EXPECT_EQ(said, "");
            continue;
        }
        ASSERT_GT(rates[4] * 0.025e-3, 0.5) << "the case: K3,4 faster than two steps";
        // The exact model (matrix exponentials) from the fitted rates, by
        // Levenberg-Marquardt in the logarithms of the rates, against the
        // recorded points (row 1, from 0.5 ms): it falls far below the fit's
        // minimum, which therefore belongs to the step.
        const int n = i_wavefitnumplotpts[1];
        for (int i = 0; i < testing::FIVE_STATE_LENGTH; ++i) fp_stim[1][i] = testing::fiveStatePulse(i);
        std::vector<double> sample(n), recorded(n);
        double fitted = 0.0;
        for (int i = 0; i < n; ++i) {
            sample[i] = 5 + i;
            recorded[i] = fp_fitarray[1][1][i];
            const double r = static_cast<double>(fp_fitarray[1][2][i]) - recorded[i];
            fitted += r * r;
        }
        // The exact response of the rates e^lnRates at sample t, computed
        // once for each set of rates.
        Eigen::VectorXd cachedAt;
        std::vector<float> cached;
        auto exact = [&](const Eigen::VectorXd& lnRates, double t) {
            if (cachedAt.size() != lnRates.size() || cachedAt != lnRates) {
                double k[testing::FIVE_STATE_RATES];
                for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) k[r] = std::exp(lnRates(r));
                cached = testing::fiveStateExactResponse(k);
                cachedAt = lnRates;
            }
            return static_cast<double>(cached[static_cast<int>(t)]);
        };
        Eigen::VectorXd x(testing::FIVE_STATE_RATES);
        for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) x(r) = std::log(rates[r]);
        x = fittest::referenceLeastSquares(sample, recorded, x, exact);
        double lowered = 0.0;
        for (int i = 0; i < n; ++i) {
            const double r = exact(x, sample[i]) - recorded[i];
            lowered += r * r;
        }
        EXPECT_LT(lowered, 0.5 * fitted) << "the exact model lies far lower near the fitted rates";
        const std::size_t fast = said.find("are fast for the integration step (0.025 ms)");
        ASSERT_NE(fast, std::string::npos) << said;
        const std::size_t named = said.rfind("K3,4 of ", fast);
        EXPECT_NE(named, std::string::npos) << said;
        EXPECT_NE(said.find("a smaller step or the adaptive method"), std::string::npos) << said;
        const std::size_t undetermined = said.find("do not determine");
        EXPECT_TRUE(undetermined == std::string::npos || undetermined < named) << said;
        EXPECT_EQ(said.find("K3,4", named + 1), std::string::npos) << "K3,4 named once: " << said;
        EXPECT_NE(status(), 1) << said;
        EXPECT_EQ(colour(), ui::COLOR_RED);
    }
}

// The five-state scheme (five_state_scheme.h) under noise: its exact
// response plus Gaussian noise of sd 0.01 (a hundredth of the response's
// peak, from a fixed seed), fitted from start 201. Which rates the noisy
// waveform determines, the standard errors of the logarithms of the rates
// say: from the exact solution's Jacobian (matrix exponentials) at the
// fitted rates and the residual variance there, computed here. The verdict
// names every rate whose standard error exceeds 1.2 (the waveform allows it
// more than e times larger or smaller), and no rate whose standard error is
// below 0.8, though a change of a tenth moves the waveform by less than the
// noise a sample for some of those: the standard errors decide, not the
// noise a sample.
TEST_F(FitVerdict, OnNoisyDataTheStandardErrorsDecideWhichRatesAreNamed) {
    constexpr double NOISE = 1e-2;
    constexpr int N = testing::FIVE_STATE_LENGTH - 10, FIRST = 5;   // the compared samples, from 0.5 ms
    setWindows(0.5f, N, 0);
    testing::writeFiveStateScheme();
    std::mt19937 generator(11);
    std::normal_distribution<double> noise(0.0, NOISE);
    for (int i = 0; i < testing::FIVE_STATE_LENGTH; ++i)
        fp_output_fit[1][i] = static_cast<float>(fp_output_fit[1][i] + noise(generator));
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    recountSlots();
    testing::useRunSeeds(201);
    double rates[testing::FIVE_STATE_RATES];
    testing::fiveStateStart(201, rates);
    testing::setFiveStateRates(rates);
    runRateFit();
    testing::getFiveStateRates(rates);
    const std::string said = fitDoubtText(lastFitDoubts, 10);

    // The exact solution's standard errors at the fitted rates.
    const std::vector<float> fitted = testing::fiveStateExactResponse(rates);
    double squares = 0.0;
    for (int i = FIRST; i < FIRST + N; ++i) squares += std::pow(fitted[i] - fp_output_fit[1][i], 2);
    Eigen::MatrixXd J(N, testing::FIVE_STATE_RATES);
    for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) {
        double up[testing::FIVE_STATE_RATES], down[testing::FIVE_STATE_RATES];
        std::copy(rates, rates + testing::FIVE_STATE_RATES, up);
        std::copy(rates, rates + testing::FIVE_STATE_RATES, down);
        up[r] *= std::exp(1e-3);
        down[r] *= std::exp(-1e-3);
        const std::vector<float> a = testing::fiveStateExactResponse(up), b = testing::fiveStateExactResponse(down);
        for (int i = 0; i < N; ++i) J(i, r) = (static_cast<double>(a[FIRST + i]) - b[FIRST + i]) / 2e-3;
    }
    const Eigen::MatrixXd covariance =
        squares / (N - testing::FIVE_STATE_RATES) * (J.transpose() * J).inverse();
    const char* names[testing::FIVE_STATE_RATES] = {"K1,2", "K2,1", "K2,3", "K3,2", "K3,4", "K4,3", "K4,5", "K5,4"};
    int namedRates = 0, determinedBelowTheNoise = 0;
    for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) {
        const double error = std::sqrt(covariance(r, r));
        const bool named = said.find(std::string(names[r]) + " of ") != std::string::npos;
        SCOPED_TRACE(::testing::Message() << names[r] << ", standard error of ln k " << error << ": " << said);
        EXPECT_TRUE(named || error <= 1.2);
        EXPECT_TRUE(!named || error >= 0.8);
        EXPECT_TRUE(error > 1.2 || error < 0.8) << "the case: every standard error clear of 1";
        namedRates += named;
        determinedBelowTheNoise += !named && 0.1 * J.col(r).norm() / std::sqrt(double(N)) < NOISE;
    }
    EXPECT_GT(namedRates, 0);
    EXPECT_GT(determinedBelowTheNoise, 0) << "a rate whose tenth moves the waveform by less than the noise a sample";
    EXPECT_EQ(status(), 2) << said;
    EXPECT_EQ(colour(), ui::COLOR_RED);
    EXPECT_NE(said.find("the fitted waveforms do not determine them (fit them together with waveforms at another "
                        "concentration or under another protocol)"),
              std::string::npos)
        << said;
}

// The five-state scheme with K2,1 at 100 /s, exact data, its upper limit set
// 0.1 % beyond the truth (100.1 /s), from starts whose fits end at the truth
// (every rate within 1e-3 of it): each shows status 1 in black and names no
// limit, for the truth lies inside it and the waveforms pull K2,1 nowhere
// near (start 223 ends within a hair of the limit: near is not held).
TEST_F(FitVerdict, AFitAtTheTruthAHairInsideALimitNamesNoLimit) {
    for (int start : {215, 223}) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        SetUp();
        double truth[testing::FIVE_STATE_RATES], rates[testing::FIVE_STATE_RATES];
        fitFiveStatesFrom(start, truth, rates, 0.0f, 1, 1.001);
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        for (int r = 0; r < testing::FIVE_STATE_RATES; ++r)
            ASSERT_LT(relative(rates[r], truth[r]), 1e-3) << "the case: the fit ends at the truth; rate " << r;
        EXPECT_EQ(said, "");
        EXPECT_EQ(status(), 1);
        EXPECT_EQ(colour(), ui::COLOR_BLACK);
    }
}

// The five-state scheme with K2,1 at 100 /s, exact data, the upper limit of
// K2,3 set 1 % beyond its truth (5.05e6 M-1 s-1), from starts whose search
// ended on that limit with a sum of squares a hundred thousand million times
// the truth's: the fit goes on from its other starts and ends at the truth,
// naming no limit, where their first runs end on the limit as if it held
// K2,3.
TEST_F(FitVerdict, AFitStuckOnALimitAPercentBeyondTheTruthGoesOnToTheTruth) {
    for (int start : {213, 220}) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        SetUp();
        double truth[testing::FIVE_STATE_RATES], rates[testing::FIVE_STATE_RATES];
        fitFiveStatesFrom(start, truth, rates, 0.0f, 2, 1.01);
        const std::string said = fitDoubtText(lastFitDoubts, 10);
        for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) EXPECT_LT(relative(rates[r], truth[r]), 1e-3) << "rate " << r;
        EXPECT_EQ(said.find("limit"), std::string::npos) << said;
    }
}

// The five-state scheme's exact response plus Gaussian noise of sd 1e-4
// (a ten-thousandth of its peak, a fixed seed), fitted from start 201 with the
// default limits: the free fit. Then, for K2,1 and K3,2 in turn, a limit set
// 0.1 % beyond the free fit's rate on either side, a fit started from the
// free fit's rates: each ends there (its rates within 1e-3, its sum of
// squares within 1e-5), converged, and names no limit, for the rate ends
// inside it: a rate near a limit is not held by it.
TEST_F(FitVerdict, OnNoisyDataALimitAHairBeyondTheFreeFitNamesNothing) {
    auto fitWith = [this](int row, double lower, double upper, double rates[testing::FIVE_STATE_RATES]) {
        SetUp();
        setWindows(0.5f, testing::FIVE_STATE_LENGTH - 10, 0);
        testing::writeFiveStateScheme();
        std::mt19937 generator(11);
        std::normal_distribution<double> noise(0.0, 1e-4);
        for (int i = 0; i < testing::FIVE_STATE_LENGTH; ++i)
            fp_output_fit[1][i] = static_cast<float>(fp_output_fit[1][i] + noise(generator));
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
        recountSlots();
        testing::useRunSeeds(201);
        if (row == 0) testing::fiveStateStart(201, rates);
        if (row > 0) {
            wave_hiloparameter[row][0] = lower;
            wave_hiloparameter[row][1] = upper;
        }
        testing::setFiveStateRates(rates);
        runRateFit();
        testing::getFiveStateRates(rates);
        double ssq = 0.0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, ssq);
        return ssq;
    };
    double free[testing::FIVE_STATE_RATES];
    const double freeSquares = fitWith(0, 0.0, 0.0, free);
    ASSERT_EQ(status(), 1) << fitDoubtText(lastFitDoubts, 10);
    for (int row : {2, 4}) {
        for (bool upper : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "row " << row << (upper ? ", upper" : ", lower") << " limit");
            const double rate = free[row - 1];
            double rates[testing::FIVE_STATE_RATES];
            std::copy(free, free + testing::FIVE_STATE_RATES, rates);
            const double squares = upper ? fitWith(row, 1e-3, 1.001 * rate, rates) : fitWith(row, 0.999 * rate, 1e9, rates);
            const std::string said = fitDoubtText(lastFitDoubts, 10);
            for (int r = 0; r < testing::FIVE_STATE_RATES; ++r) EXPECT_LT(relative(rates[r], free[r]), 1e-3) << "rate " << r;
            EXPECT_LT(squares, (1.0 + 1e-5) * freeSquares);
            EXPECT_EQ(said, "");
            EXPECT_EQ(status(), 1);
        }
    }
}

}  // namespace
}  // namespace ivale::wavefittest
