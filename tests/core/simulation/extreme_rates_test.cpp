// Rates at the ends of what a run can take: a rate too small for the working
// matrix to hold is named (not "No states connected."), by every method and
// on the Q panel; a rate too fast for the method is named, and a Monte Carlo
// run of such rates is refused at once instead of running for ever; within
// one long channel the progress display moves with the channel's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/q_panel.h"
#include "core/simulation_run.h"
#include "engine/run_progress.h"
#include "tests/core/simulation/engine_fixture.h"

namespace ivale::enginetest {
namespace {

class ExtremeRates : public EngineTest {
protected:
    // Three states in a row, every rate times `scale`; state 3 open.
    void chain(double scale) {
        gridLink(1, 2, 1000.0 * scale, 500.0 * scale);
        gridLink(2, 3, 300.0 * scale, 100.0 * scale);
        f_initialconditions[1] = 1.0f;
        monitoredstate[3] = 1;
    }
    // A run of `method` (from the equilibrium when asked) over a trace of
    // 7s held: the trace stays when the run is refused.
    void runOverAHeldTrace(int method, int equilibrium) {
        CALCEQUILPROB = equilibrium;
        i_IntegrateMonteCarlo = method;
        for (int t = 0; t < 1000; ++t) fp_output[t] = 7.0f;
        DATAPRESENT = 1;
        fourstate(1000);
    }
    static std::string popupTexts() {
        std::string all;
        for (const auto& p : ui::test::popups()) all += "[" + p.title + "] " + p.text + "\n";
        return all;
    }
};

const char* const kMethods[] = {"fixed-step Runge-Kutta", "Monte Carlo", "adaptive Runge-Kutta"};

// A rate below 0 (a parameter file or a table of the user's may hold one)
// is refused by every method, from the start occupancies or the
// equilibrium, naming it: nothing is drawn below 0, the trace stays.
TEST_F(ExtremeRates, ARateBelowZeroIsRefusedNamingItByEveryMethod) {
    for (int equilibrium : {0, 1})
        for (int method : {0, 1, 2}) {
            SCOPED_TRACE(std::string(kMethods[method]) + (equilibrium ? ", equilibrium start" : ""));
            SetUp();
            chain(1.0);
            *gridRateOff[gridLinkBetween(2, 3)] = -100.0;
            runOverAHeldTrace(method, equilibrium);
            ASSERT_EQ(ui::test::popups().size(), 1u) << popupTexts();
            EXPECT_EQ(ui::test::popups()[0].title, "! Error");
            EXPECT_EQ(ui::test::popups()[0].text,
                      "The rate from state 3 to state 2 is -100 /s: a rate is never below 0. Set it to 0 or above.");
            EXPECT_FALSE(lastRunComplete);
            EXPECT_EQ(DATAPRESENT, 1);
            EXPECT_EQ(fp_output[500], 7.0f);
        }
}

// Every rate times 1e-300 (the grid holds 1e-297 /s, which a float holds
// as 0): every method names the first such rate and changes nothing, as the
// equilibrium start does; the Q panel lists the refusal, not empty boxes.
TEST_F(ExtremeRates, ARateTooSmallToHoldIsNamedByEveryMethodAndTheQPanel) {
    const std::string named =
        "The rate from state 1 to state 2 is 1e-297, below the smallest rate a run or the Q matrix holds (1.2e-38); "
        "it would count as 0. Set it to 0, or to a larger rate.";
    for (int equilibrium : {0, 1})
        for (int method : {0, 1, 2}) {
            SCOPED_TRACE(std::string(kMethods[method]) + (equilibrium ? ", equilibrium start" : ""));
            SetUp();
            chain(1e-300);
            runOverAHeldTrace(method, equilibrium);
            ASSERT_EQ(ui::test::popups().size(), 1u) << popupTexts();
            EXPECT_EQ(ui::test::popups()[0].title, "! Error");
            EXPECT_EQ(ui::test::popups()[0].text, named);
            EXPECT_FALSE(lastRunComplete);
            EXPECT_EQ(DATAPRESENT, 1);           // the trace before the run stays
            EXPECT_EQ(fp_output[500], 7.0f);
            EXPECT_EQ(f_initialconditions[1], 1.0f);
        }

    // The Q panel: the refusal listed, nothing to insert.
    SetUp();
    chain(1e-300);
    EXPECT_EQ(SolveQ(1, 1), SOLVEQ_RATE_TOO_SMALL);
    std::string results;
    ui::getCtrlVal(panelHandleQ, QMATRIX_RESULTS, results);
    EXPECT_EQ(results, "Not solved:\n" + named + "\n");
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // Rates of 0 (no rate at all): the Q panel says there is nothing to solve.
    SetUp();
    chain(0.0);
    SolveQ(1, 1);
    ui::getCtrlVal(panelHandleQ, QMATRIX_RESULTS, results);
    EXPECT_EQ(results, "Not solved:\nNo states connected: no rate above 0 joins two states of the model.\n");

    // The table form holds its rates as floats: one below a float's smallest
    // normal number is named too.
    SetUp();
    i_ModelInterface = 0;
    Tk[1][2] = 1e-40f;
    Tk[2][1] = 100.0f;
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    i_IntegrateMonteCarlo = 0;
    fourstate(1000);
    ASSERT_EQ(ui::test::popups().size(), 1u) << popupTexts();
    EXPECT_EQ(ui::test::popups()[0].text.rfind("The rate from state 1 to state 2 is 1e-40, below", 0), 0u)
        << ui::test::popups()[0].text;
}

// Every rate times 1e20 (3e23 /s, finite as a float): the integrators fail
// naming the rate too fast for their step; Monte Carlo refuses at once,
// naming it, with no channel simulated.
TEST_F(ExtremeRates, ARateTooFastForTheMethodIsNamedAndMonteCarloEndsAtOnce) {
    struct Case {
        int method;
        const char* title;
        std::string says;
    };
    const Case cases[] = {
        {0, "! Integration Error", "is too fast for the fixed-step Runge-Kutta method at a step of"},
        {2, "! Integration Error", "is too fast for the adaptive Runge-Kutta method: its smallest step (0.0001 ms)"},
        {1, "! Error",
         "is too fast for Monte Carlo: a channel would change state up to 1e+21 times in this sweep of 10 ms, more "
         "than a run can simulate. Slow the rate, or use a Runge-Kutta method."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kMethods[c.method]);
        SetUp();
        chain(1e20);
        i_IntegrateMonteCarlo = c.method;
        stopAtPoint = 1000;   // a run that went on would be stopped here, and fail below
        fourstate(1000);
        EXPECT_FALSE(lastRunComplete);
        EXPECT_EQ(DATAPRESENT, 0);
        bool found = false;
        for (const auto& p : ui::test::popups())
            if (p.title == c.title && p.text.find("The rate from state 1 to state 2 (1e+23 /s") != std::string::npos &&
                p.text.find(c.says) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << popupTexts();
        if (c.method == 1) {
            EXPECT_EQ(progressPoints, 0);
            EXPECT_EQ(ui::test::popups().size(), 1u) << popupTexts();
        }
    }

    // Fast rates a run can take are run by Monte Carlo as before.
    SetUp();
    chain(1e3);
    i_IntegrateMonteCarlo = 1;
    fourstate(1000);
    EXPECT_TRUE(lastRunComplete) << popupTexts();
    EXPECT_TRUE(ui::test::popups().empty()) << popupTexts();
}

std::vector<double>& shownFractions() {
    static std::vector<double> shown;
    return shown;
}

// One channel through a long record of fast rates takes many dwells: the
// progress display moves from 0 to 1 with the channel's clock, not only
// when the channel ends.
TEST_F(ExtremeRates, OneLongChannelMovesTheProgressDisplayAsItGoes) {
    chain(1e3);   // about 10^5 dwells through the record
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 1;
    RunProgressHooks hooks = quietHooks();
    hooks.pointInterval = 0.0;
    hooks.showProgress = [](double fraction) { shownFractions().push_back(fraction); };
    setRunProgressHooks(hooks);
    shownFractions().clear();
    fourstate(10000);
    ASSERT_TRUE(lastRunComplete) << popupTexts();
    std::vector<double> inside;
    for (double f : shownFractions())
        if (f > 0.0 && f < 1.0) inside.push_back(f);
    ASSERT_GE(inside.size(), 20u);
    for (std::size_t i = 1; i < inside.size(); ++i) EXPECT_GE(inside[i], inside[i - 1]) << i;
    EXPECT_LT(inside.front(), 0.2);
    EXPECT_GT(inside.back(), 0.8);
}

}  // namespace
}  // namespace ivale::enginetest
