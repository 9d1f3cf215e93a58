// The engine driven through its panels as a user drives it: the Run button
// with the model and settings on the main panel, the Q panel's commands, the
// integration-step help and the progress controls after a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/q_panel.h"
#include "core/run_progress_panel.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

// Fixture for the engine tests: the program is started once for the whole suite, and SetUp puts
// states, grid rates, stimuli, switches and seeds back to one known setting before each test, so
// one test's run does not change the next one's result.
class EnginePanels : public ::testing::Test {
protected:
    // Runs are given the main panel's progress hooks; without them the Run test would have no
    // MAIN_PROGRESS or MAIN_STOP values to check after a run.
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram());
        setRunProgressHooks(mainPanelProgressHooks());
    }
    void SetUp() override {
        ui::test::clearPopups();
        ui::test::clearAnswers();
        // States are numbered from 1 to NUM_STATES, both included; index 0 is never touched here.
        for (int s = 1; s <= NUM_STATES; ++s) {
            setStateSwitch(s, 0);
            monitoredstate[s] = 0;
            f_initialconditions[s] = 0.0f;
        }
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        // Only the first 1000 samples of each stimulus profile row are cleared.
        for (int row = 0; row < NUM_STIM_PROFILES; ++row) std::fill(fp_stim[row], fp_stim[row] + 1000, 0.0f);
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = 0;
        AUTOSAVE = 0;
        AUTONOISE = 0;
        AUTOFILTER = 0;
        i_autoanalyze = 0;
        i_reseedsimulation = 0;
        i_runinterval = 0;
        numpasses = 1;
        i_pApS = 3;
        adinterval = 0.01f;
        f_integrationsteps = 0.005f;
        // Fixed seeds make each Monte Carlo run give the same numbers every time.
        seed1 = 11.0;
        seed2 = 22.0;
        seed3 = 33.0;
    }
    // Opening 1000/s, closing 500/s (or the rates given) between states 1
    // and 2, start closed.
    static void twoStateOnThePanel(int method, int samples, double opening = 1000.0, double closing = 500.0) {
        // Puts a two-state model into the globals, then SetKValues, SetModValues and SetupModel
        // show it on the panel, in that order.
        setStateSwitch(1, 1);
        setStateSwitch(2, 1);
        K1on = opening;
        K1off = closing;
        f_initialconditions[1] = 1.0f;
        monitoredstate[2] = 1;
        i_IntegrateMonteCarlo = method;
        ul_length = samples;
        SetKValues();
        SetModValues();
        SetupModel();
        // The globals are read back from the panel by the run.
        K1on = K1off = 0.0;
        // Values a run never leaves behind (method -1, length 1), so a test that finds method 0
        // and length 200 after Run proves the run took them from the panel.
        i_IntegrateMonteCarlo = -1;
        ul_length = 1;

    }
};

// Closed to open at 1000/s and back at 500/s gives P(t) = 2/3 (1 - exp(-1500 t)); with 0.01 ms per
// sample, sample 50 is 0.5 ms, so 2/3 (1 - exp(-0.75)) = 0.3517556, and sample 100 is 1 ms, giving
// 0.5179132.
TEST_F(EnginePanels, RunButtonIntegratesTheModelOnThePanel) {
    twoStateOnThePanel(0, 200);
    ASSERT_EQ(ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT), 0);
    EXPECT_EQ(ul_length, 200);
    EXPECT_EQ(i_IntegrateMonteCarlo, 0);
    EXPECT_EQ(DATAPRESENT, 1);
    EXPECT_NEAR(fp_output[50], 0.3517556, 2e-6);
    EXPECT_NEAR(fp_output[100], 0.5179132, 2e-6);
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_GE(plots, 1);
    double progress = -1.0;
    int stop = 0;
    ui::getCtrlVal(panelHandle, MAIN_PROGRESS, progress);
    ui::getCtrlVal(panelHandle, MAIN_STOP, stop);
    EXPECT_EQ(progress, 0.0);
    EXPECT_EQ(stop, 1);
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(EnginePanels, RunButtonAdaptiveSlowRiseIsExactAndItsPointsFillTheTable) {
    // Opening 20/s, closing 10/s: P(t) = 2/3 (1 - exp(-30 t)), over 50 ms.
    f_integrationsteps_RK5 = 0.0005f;  // the default precision
    twoStateOnThePanel(2, 5000, 20.0, 10.0);
    ASSERT_EQ(ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT), 0);
    ASSERT_EQ(RK5_DATA, 2);
    for (int t = 0; t < 5000; ++t)
        ASSERT_NEAR(fp_output[t], 2.0 / 3.0 * (1.0 - std::exp(-30.0 * t * 1e-5)), 1e-3) << "sample " << t;
    // The stored points keep their spacing of more than a sample, and the
    // value table lists every one with its output value.
    ASSERT_GE(RKnumpts, 3);
    // The loop starts at p = 2 and checks each gap after the first; the 0.999 factor leaves room
    // for float rounding against the 0.01 ms sample interval.
    for (int p = 2; p < RKnumpts; ++p) EXPECT_GT(fp_x[p] - fp_x[p - 1], 0.01f * 0.999f) << p;
    // Table rows count from 1, as fp_x and fp_y do, so row p holds point p; fp_x is in ms, which
    // is why the check below multiplies it by 1e-3.
    ui::test::fireEvent(panelHandleTable, VALUETABLE_FILL, ui::EVENT_COMMIT);
    int rows = 0;
    ui::getNumTableRows(panelHandleTable, VALUETABLE_VALUES, rows);
    EXPECT_EQ(rows, RKnumpts);
    for (int p = 1; p <= rows; ++p) {
        float t = -1.0f, v = -1.0f;
        ui::getTableCellVal(panelHandleTable, VALUETABLE_VALUES, ui::Cell{p, 1}, t);
        ui::getTableCellVal(panelHandleTable, VALUETABLE_VALUES, ui::Cell{p, 2}, v);
        EXPECT_EQ(t, fp_x[p]);
        EXPECT_EQ(v, fp_y[p]);
        EXPECT_NEAR(v, 2.0 / 3.0 * (1.0 - std::exp(-30.0 * fp_x[p] * 1e-3)), 1e-4) << p;
    }
    ui::test::fireEvent(panelHandleTable, VALUETABLE_CLOSE, ui::EVENT_COMMIT);
}

// Method 1 with 3000 channels; with numpasses 1 and a run interval of 0, the run text reads "Run 1
// of 1" with a 0.00s interval.
TEST_F(EnginePanels, RunButtonSimulatesChannels) {
    twoStateOnThePanel(1, 200);
    ui::setCtrlVal(panelHandle, MAIN_NUMCHANNELS, 3000);
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(DATAPRESENT, 1);
    // Open probability of 3000 channels near the integrated one (three
    // standard errors of about 0.009).
    EXPECT_NEAR(fp_output[100], 0.5179132, 0.03);
    std::string runText;
    ui::getCtrlVal(panelHandle, MAIN_RUNTEXT, runText);
    EXPECT_EQ(runText, "Run 1 of 1 with 0.00s interval (sec 0)");
}

// A chain of three states in which each rate pair has a ratio of 2 gives equilibrium weights of
// 1:2:4, so state 3 holds 4/7. Opening the Q panel dims its button, and Close makes it live again.
TEST_F(EnginePanels, QPanelSolvesRecalculatesAndCloses) {
    setStateSwitch(1, 1);
    setStateSwitch(2, 1);
    setStateSwitch(3, 1);
    K1on = 2000.0;
    K1off = 1000.0;
    K2on = 500.0;
    K2off = 250.0;
    SetKValues();
    ui::test::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
    int visible = 0, dimmed = 0;
    ui::getPanelAttribute(panelHandleQ, ui::ATTR_VISIBLE, visible);
    ui::getCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(dimmed, 1);
    EXPECT_NEAR(q_probabilities[3], 4.0 / 7.0, 1e-6);

    // A time far past the stimulus is held at its last sample.
    ui::test::userSetValue(panelHandleQ, QMATRIX_TIME, 1.0e9);
    ui::test::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
    int sample = 0;
    ui::getCtrlVal(panelHandleQ, QMATRIX_SAMPLE, sample);
    // A time past the end is held at the last sample index, MAXDATAPTS - 1.
    EXPECT_EQ(sample, MAXDATAPTS - 1);

    ui::test::fireEvent(panelHandleQ, QMATRIX_CLOSE, ui::EVENT_COMMIT);
    ui::getPanelAttribute(panelHandleQ, ui::ATTR_VISIBLE, visible);
    ui::getCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(dimmed, 0);
}

TEST_F(EnginePanels, HelpOfTheEngineControls) {
    struct {
        int panel;
        int control;
        const char* start;
    } cases[] = {
        {panelHandle, MAIN_INTSTEP, "4th order Runga Kutta: Fraction to multiply ADinterval"},
        {panelHandle, MAIN_RK5PREC, "4th order Runga Kutta: Fraction to multiply ADinterval"},
        {panelHandle, MAIN_QMATRIX, "Solve the Q matrix for all eigen vectors"},
        {panelHandleQ, QMATRIX_RECALC, "Recalculate equilibrium probabilities"},
        {panelHandleQ, QMATRIX_INSERT, "Use equilibrium probabilities"},
        {panelHandleQ, QMATRIX_CLOSE, "Close the panel."},
    };
    // Each right click must bring up exactly one help popup; rfind(start, 0) == 0 checks that the
    // text begins with the expected words. The two step controls share the same opening words.
    for (const auto& c : cases) {
        ui::test::clearPopups();
        ui::test::fireEvent(c.panel, c.control, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(ui::test::popups().size(), 1u) << c.start;
        EXPECT_EQ(ui::test::lastPopup().title, "? Help");
        EXPECT_EQ(ui::test::lastPopup().text.rfind(c.start, 0), 0u) << ui::test::lastPopup().text;
    }
}

TEST_F(EnginePanels, HalvedStepIsShownOnItsControl) {
    setStateSwitch(1, 1);
    setStateSwitch(2, 1);
    // With K1on at 6e5 the run cannot keep the 0.005 step, so it halves it to 0.0025, writes that
    // to MAIN_INTSTEP and shows an integration warning.
    K1on = 6e5;  // unstable at 0.005 ms, stable at half of it
    f_initialconditions[1] = 1.0f;
    i_IntegrateMonteCarlo = 0;
    ul_length = 100;
    SetKValues();
    SetModValues();
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    float step = 0.0f;
    ui::getCtrlVal(panelHandle, MAIN_INTSTEP, step);
    EXPECT_FLOAT_EQ(step, 0.0025f);
    EXPECT_EQ(ui::test::lastPopup().title, "! Integration Warning");
}

}  // namespace
}  // namespace ivale
