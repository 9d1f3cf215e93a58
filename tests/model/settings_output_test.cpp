// Simulation settings through the panels, the output trace in its four units,
// the unit rings and the noise/filter mirrors, driven headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/analysis_state.h"
#include "core/output_trace.h"
#include "engine/runge_kutta.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "shared/files_state.h"
#include "shared/held_trace.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/model/panel_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// A fixture with nothing added. Every test that moves a global puts it back itself and calls
// SetModValues again, so later tests find the panels as they started.
class Settings : public PanelFixture {};

// Handle of the newest plot of a graph (handles count up per graph).
int newestPlot(int panel, int ctrl) {
    int newest = 0;
    std::vector<double> x, v;
    // Every handle below 10000 is tried, with no stop at the first one that fails, because earlier
    // plots may have been deleted. The last handle that answers UI_OK is the newest, and 0 comes
    // back when the graph holds no plot.
    for (int h = 1; h < 10000; ++h)
        if (ui::getPlotData(panel, ctrl, h, x, v) == ui::UI_OK) newest = h;
    return newest;
}

// Every setting moved by the two movers, with a value different from its start.
struct Case {
    const char* name;
    // A pointer to the global itself, in one of three types; read and write reach it through
    // std::visit and convert through double.
    std::variant<int*, float*, char*> global;
    double value;
};

// Built once, on the first call, and shared by every later call, so the order of the cases is the
// same each time it is walked.
const std::vector<Case>& settingCases() {
    static const std::vector<Case> cases = {
        {"i_IntegrateMonteCarlo", &i_IntegrateMonteCarlo, 2},
        {"numpasses", &numpasses, 7},
        {"ul_length", &ul_length, 2000001},
        {"adinterval", &adinterval, 0.025},
        {"f_integrationsteps", &f_integrationsteps, 0.002},
        {"f_integrationsteps_RK5", &f_integrationsteps_RK5, 2e-5},
        {"i_runinterval", &i_runinterval, 3},
        {"ul_numevents", &ul_numevents, 250},
        {"i_reseedsimulation", &i_reseedsimulation, 0},
        {"MULTIPLESUBUNITS", &MULTIPLESUBUNITS, 0},
        {"i_showalltraces", &i_showalltraces, 0},
        {"i_autoanalyze", &i_autoanalyze, 1},
        {"AUTOSAVE", &AUTOSAVE, 1},
        {"AUTOSAVEFILETYPE", &AUTOSAVEFILETYPE, 0},
        {"AUTOFILTER", &AUTOFILTER, 1},
        {"Fc_cutoff", &Fc_cutoff, 3.5},
        {"CALCEQUILPROB", &CALCEQUILPROB, 1},
        {"AUTONOISE", &AUTONOISE, 1},
        {"VARIABLEAMPLITUDE", &VARIABLEAMPLITUDE, 1},
        {"f_STD", &f_STD, 0.125},
        {"f_ampstd", &f_ampstd, 4.5},
        {"monitoredstate[1]", &monitoredstate[1], 1},
        {"monitoredstate[20]", &monitoredstate[20], 1},
        {"f_voltage", &f_voltage, -70},
        {"f_voltage_rev", &f_voltage_rev, 10},
        {"i_valence", &i_valence, -2},
        {"AutoStepAmplitude", &AutoStepAmplitude, 0.001},
        {"AutoStepStart", &AutoStepStart, 2},
        {"AutoStepStop", &AutoStepStop, 50},
        {"ManualStepAmplitude", &ManualStepAmplitude, -0.08},
        {"ManualStepStart", &ManualStepStart, 5},
        {"ManualStepStop", &ManualStepStop, 25},
        {"STEPRAMP", &STEPRAMP, 1},
        {"StepTauRise", &StepTauRise, 0.5},
        {"StepTauDecay", &StepTauDecay, 12},
        {"ExpStart", &ExpStart, 3},
        {"ExpAmplitude1", &ExpAmplitude1, 1e-3},
        {"ExpAmplitude2", &ExpAmplitude2, 2e-3},
        {"ExpTau1", &ExpTau1, 4},
        {"ExpTau2", &ExpTau2, 40},
        {"ExpTauRise", &ExpTauRise, 0.3},
        {"ExpOffset", &ExpOffset, 0},
        {"num_exponentials", &num_exponentials, 2},
        {"exponential_rise", &exponential_rise, 1},
        {"current_stim", &current_stim, 4},
        {"LPFilterCutoff", &LPFilterCutoff, 5},
        {"autofilter", &autofilter, 1},
        {"autodrugvolt", &autodrugvolt, 1},
        {"LOGLIN", &LOGLIN, 1},
        {"i_numstimuluswritepts", &i_numstimuluswritepts, 5000},
        {"train_steps", &train_steps, 6},
        {"train_start", &train_start, 20},
        {"train_interval", &train_interval, 8},
        {"train_step_exp", &train_step_exp, 0},
        {"train_rise", &train_rise, 0},
    };
    return cases;
}

double read(const Case& c) {
    // Widens whichever global is pointed at to double, so ints, chars and floats compare on one
    // scale.
    return std::visit([](auto* p) { return static_cast<double>(*p); }, c.global);
}
void write(const Case& c, double v) {
    // Casts to the pointed type: ints and chars take the value cut toward zero, floats the nearest
    // float. For example, 0.025 lands on the float nearest it.
    std::visit([v](auto* p) { *p = static_cast<std::remove_reference_t<decltype(*p)>>(v); }, c.global);
}

TEST_F(Settings, EverySettingMakesTheRoundTripThroughThePanels) {
    // Holds each global's starting value, in the order of settingCases, so it can be restored at
    // the end.
    std::vector<double> saved;
    for (const Case& c : settingCases()) {
        saved.push_back(read(c));
        write(c, c.value);
    }
    // Gives each cell of the 49 by 6 grid its own value, 0.5 * col + row, so a transposed or
    // shifted cell would show. For example, column 3, row 2 gets 3.5.
    for (int col = 0; col < 49; ++col)
        for (int row = 0; row < 6; ++row) fst[col][row] = 0.5f * col + row;
    // Pushes every global and the grid onto the panels; from here on the panels are the only copy
    // of the case values.
    SetModValues();
    // Moves every global off its case value (0 becomes 1, anything else becomes 0), so a value
    // seen after GetModValues can only have come from the panels.
    for (const Case& c : settingCases()) write(c, c.value == 0 ? 1 : 0);
    for (auto& column : fst)
        for (float& v : column) v = -1.0f;
    // Reads the panels back into the globals and the grid, which was wiped to -1 just before.
    GetModValues();
    for (const Case& c : settingCases())
        EXPECT_EQ(read(c), static_cast<double>(static_cast<float>(c.value))) << c.name;
    for (int col = 0; col < 49; ++col)
        for (int row = 0; row < 6; ++row) EXPECT_EQ(fst[col][row], 0.5f * col + row);
    // None of the case values is out of range, so reading them back raises no error popup.
    EXPECT_TRUE(ui::test::popups().empty());
    std::size_t i = 0;
    // Restores in the same order as saved, so the index i walks both lists together.
    for (const Case& c : settingCases()) write(c, saved[i++]);
    for (auto& column : fst)
        for (float& v : column) v = 0.0f;
    SetModValues();
}

// The stimulus mode is shown on its ring; a value on the ring is taken by
// the ring's own callback, which puts that mode's protocol in place, never
// by a reading of the panels.
TEST_F(Settings, StimulusModeIsShownOnItsRingAndNotTakenFromIt) {
    const int mode = STIM_MODE;
    STIM_MODE = 3;
    SetModValues();
    int ring = 0;
    ui::getCtrlVal(panelHandleStim, STIM_STIMMODE, ring);
    EXPECT_EQ(ring, 3);
    // setCtrlVal moves the ring without running its callback. The only way the mode could change
    // here is through GetModValues, which must leave STIM_MODE at 3.
    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, 2);
    GetModValues();
    EXPECT_EQ(STIM_MODE, 3);
    STIM_MODE = mode;
    SetModValues();
}

TEST_F(Settings, DerivedDisplays) {
    auto textOf = [](int panel, int ctrl) {
        std::string t;
        ui::getCtrlVal(panel, ctrl, t);
        return t;
    };
    auto valueOf = [](int panel, int ctrl) {
        double v = 0;
        ui::getCtrlVal(panel, ctrl, v);
        return v;
    };
    // A train_interval of 0 cannot stand. SetModValues replaces it with 1, and the boxes derived
    // from it are checked against that value.
    train_steps = 4;
    train_interval = 0.0f;
    ManualStepStart = 5.0f;
    ManualStepStop = 25.0f;
    ul_length = 1000;
    adinterval = 0.01f;
    i_pApS = 2;
    SetModValues();
    EXPECT_EQ(train_interval, 1.0f);
    EXPECT_EQ(valueOf(panelHandleStim, STIM_TRAININTERVAL), 1.0);
    // The frequency box reads 1000 for the 1 ms interval now in force.
    EXPECT_EQ(valueOf(panelHandleStim, STIM_TRAINFREQ), 1000.0);
    EXPECT_EQ(valueOf(panelHandleStim, STIM_TRAINLENGTH), 0.0);  // before the interval is mended
    // The duration is ManualStepStop minus ManualStepStart: 25 - 5 = 20.
    EXPECT_EQ(valueOf(panelHandleStim, STIM_DURATION), 20.0);
    // The sweep length is ul_length times adinterval: 1000 * 0.01 = 10 ms, printed in exponent
    // form.
    EXPECT_EQ(textOf(panelHandle, MAIN_SWEEPLENGTH), "1.000e+01ms");
    std::string title;
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, title);
    EXPECT_EQ(title, "Macroscopic Current pA");
    i_pApS = 5;  // an unknown unit leaves the title
    SetModValues();
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, title);
    EXPECT_EQ(title, "Macroscopic Current pA");
    // 1000 samples at the single-precision 0.01 ms: just below 10 ms, 2 digits
    i_pApS = 1;
    SetupModel();
    int precision = -1;
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XPRECISION, precision);
    EXPECT_EQ(precision, 2);
    // A sweep of 10240 * 0.02 = 204.8 ms is shown with no decimals on the x axis.
    ul_length = 10240;
    adinterval = 0.02f;
    SetupModel();
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XPRECISION, precision);
    EXPECT_EQ(precision, 0);
    // plots by sample index read in ms on the main, analysis and stimulus graphs
    for (auto [panel, graph] : {std::pair{panelHandle, MAIN_GRAPH}, std::pair{panelHandleAn, ANALYSIS_GRAPH},
                                std::pair{panelHandleStim, STIM_GRAPH}}) {
        double gain = 0.0;
        ui::getCtrlAttribute(panel, graph, ui::ATTR_XAXIS_GAIN, gain);
        // The axis gain is adinterval itself, widened from float. A sample index times the gain
        // gives ms: index 500 reads 10 ms.
        EXPECT_EQ(gain, static_cast<double>(0.02f));
    }
    // Puts the stimulus globals back to values that stand as they are, and SetModValues shows them
    // again.
    adinterval = 0.01f;
    train_steps = 1;
    ManualStepStart = 1.0f;
    ManualStepStop = 99.0f;
    SetModValues();
}

TEST_F(Settings, IntervalAndLengthAreRefusedAtTheBoundary) {
    // Each row gives the length typed, the length that should stand afterwards, and whether an
    // error popup is due. 2000001 is still taken, 2000002 becomes 2000000 with a message, and 0 or
    // a negative length falls back to 10240.
    const struct {
        int typedLength;
        int expectedLength;
        bool message;
    } lengths[] = {{2000001, 2000001, false}, {2000002, 2000000, true}, {1, 1, false},
                   {0, 10240, true},          {-5, 10240, true}};
    for (const auto& c : lengths) {
        // Every row starts from the same 10240, so a row never judges the value left behind by the
        // row before it.
        ul_length = 10240;
        SetModValues();
        ui::test::clearPopups();
        // Only the box changes here; the check happens when GetModValues reads it.
        ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, c.typedLength);
        GetModValues();
        EXPECT_EQ(ul_length, c.expectedLength) << c.typedLength;
        int shown = 0;
        ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, shown);
        EXPECT_EQ(shown, c.expectedLength);
        EXPECT_EQ(ui::test::popups().size(), c.message ? 1u : 0u) << c.typedLength;
        if (c.message) {
            EXPECT_EQ(ui::test::lastPopup().title, "! Error");
        }
    }
    // A zero or negative sample interval is refused; the previous 0.02 stays in both the global
    // and the box, and one error popup is shown.
    for (float typed : {0.0f, -0.01f}) {
        adinterval = 0.02f;
        ul_length = 10240;
        SetModValues();
        ui::test::clearPopups();
        ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, typed);
        GetModValues();
        EXPECT_EQ(adinterval, 0.02f);
        float shown = 0;
        ui::getCtrlVal(panelHandle, MAIN_ADINTERVAL, shown);
        EXPECT_EQ(shown, 0.02f);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::lastPopup().title, "! Error");
    }
    // values out of range already in force (from a file) give way to the start values
    adinterval = 0.0f;
    ul_length = -3;
    SetModValues();
    GetModValues();
    EXPECT_EQ(adinterval, 0.01f);
    EXPECT_EQ(ul_length, 10240);
    adinterval = 0.01f;
    ul_length = 10240;
    SetModValues();
}

// Output trace from a hand-set occupancy matrix.
class OutputTrace : public PanelFixture {
protected:
    // Sets up 200 samples with the fixed-step method and no noise or filter. There are 100
    // channels, Vrev 0 and valence 1, and only state 1 is monitored, at 20 pS. State 1 holds 2/3
    // of the occupancy and state 2 the rest, and the voltage is -0.06 throughout. y is read from
    // index 1 upward, fp_stim from index 0.
    void SetUp() override {
        PanelFixture::SetUp();
        ul_length = 200;
        adinterval = 0.01f;
        i_IntegrateMonteCarlo = 0;
        AUTONOISE = 0;
        AUTOFILTER = 0;
        f_numchannels = 100.0f;
        f_voltage_rev = 0.0f;
        i_valence = 1;
        for (int s = 1; s <= 20; ++s) monitoredstate[s] = 0;
        monitoredstate[1] = 1;
        conductance[1] = 20.0f;
        conductance[2] = 0.0f;
        // Occupancies are filled for indices 1 through ul_length, one past the 0-based sample
        // range that fp_stim uses.
        for (int c = 1; c <= ul_length; ++c) {
            y[1][c] = 2.0f / 3.0f;  // open state at equilibrium
            y[2][c] = 1.0f / 3.0f;
        }
        for (int t = 0; t < ul_length; ++t) fp_stim[0][t] = -0.06f;
    }
    // Resets every global the tests move and pushes them back onto the panels, so the next fixture
    // starts from the defaults.
    void TearDown() override {
        ul_length = 10240;
        i_IntegrateMonteCarlo = 1;
        i_pApS = 1;
        monitoredstate[1] = 0;
        conductance[1] = 0.0f;
        f_numchannels = 1.0f;
        RK5_DATA = 0;
        RK5_delay = 0;
        kount = 0;
        RKnumpts = 0;
        SetModValues();
    }
    // Shows the unit, then draws. The argument 1 replaces the graph's plots, while 0 adds one; the
    // plot count checked after PlotMainPanel(0) shows this.
    void build(int unit) {
        i_pApS = unit;
        SetModValues();
        PlotMainPanel(1);
    }
};

TEST_F(OutputTrace, FourOutputUnitsOfAHandSetOccupancy) {
    const struct {
        int unit;
        double expected, tolerance;
    } cases[] = {{0, 66.667, 0.01}, {1, 1333.33, 0.1}, {2, -80.0, 0.001}, {3, 0.66667, 1e-4}};
    for (const auto& c : cases) {
        build(c.unit);
        for (int t : {0, 100, 199}) EXPECT_NEAR(fp_output[t], c.expected, c.tolerance) << c.unit;
        // Nothing is written past the 200-sample sweep.
        EXPECT_EQ(fp_output[200], 0.0f);
    }
    // fixed-step traces are drawn in dark blue, one plot after replace
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(plots, 1);
    std::vector<double> x, v;
    // The newest plot holds exactly the 200 samples of the sweep, in the last unit built (3).
    ui::getPlotData(panelHandle, MAIN_GRAPH, newestPlot(panelHandle, MAIN_GRAPH), x, v);
    ASSERT_EQ(v.size(), 200u);
    EXPECT_NEAR(v[10], 0.66667, 1e-4);
    PlotMainPanel(0);
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(plots, 2);
}

// A run's trace replaces a longer one held before it, however that one was
// written: over the whole array, by a longer run, as a recording taken
// whole, or put back from an image of it (as a fit puts back the trace it
// found after its runs of short sweeps). The run's own samples are what a
// run into a cleared trace gives and every sample after them is 0, for both
// methods that build on the sample grid.
TEST_F(OutputTrace, ARunAfterALongerTraceLeavesNothingOfItBehind) {
    const int shortRun = ul_length, longRun = 5000;
    // The longer run needs occupancies and a stimulus for all of its 5000 samples, or it would
    // read whatever was left there.
    for (int c = 1; c <= longRun; ++c) {
        y[1][c] = 2.0f / 3.0f;
        y[2][c] = 1.0f / 3.0f;
    }
    for (int t = 0; t < longRun; ++t) fp_stim[0][t] = -0.06f;
    const struct {
        const char* what;
        // Leaves a trace longer than the 200-sample run behind in fp_output, each in its own way.
        std::function<void()> leave;
    } longer[] = {
        {"the whole array written",
         [] { writeTraceSamples(MAXDATAPTS, [](float* trace) { std::fill(trace, trace + MAXDATAPTS, 7.5f); }); }},
        {"a longer run",
         [&] {
             ul_length = longRun;
             build(1);
             ul_length = shortRun;
         }},
        {"a longer recording taken", [] { placeTraceSamples(std::vector<float>(300000, 7.5f)); }},
        {"a longer recording put back after short runs",
         [&] {
             placeTraceSamples(std::vector<float>(300000, 7.5f));
             // Captures the held 300000-sample trace, lets a short run overwrite it, then puts the
             // long trace back, as a fit does after its trial runs.
             StateImage found;
             addHeldTraceTo(found);
             build(1);
             found.put();
         }},
    };
    for (int method : {0, 1}) {
        i_IntegrateMonteCarlo = method;
        // The reference run starts from a cleared trace; afresh keeps its 200 samples for
        // comparison with each later run.
        clearTraceSamples();
        build(1);
        const std::vector<float> afresh(fp_output, fp_output + ul_length);
        for (const auto& c : longer) {
            SCOPED_TRACE(c.what);
            c.leave();
            // Checks that the longer trace really did leave non-zero samples past ul_length;
            // otherwise the later check that they are zero would prove nothing.
            ASSERT_NE(std::count(fp_output + ul_length, fp_output + MAXDATAPTS, 0.0f), MAXDATAPTS - ul_length);
            build(1);
            EXPECT_EQ(std::vector<float>(fp_output, fp_output + ul_length), afresh) << method;
            // All MAXDATAPTS - ul_length samples after the run must be zero, whatever length the
            // earlier trace had.
            EXPECT_EQ(std::count(fp_output + ul_length, fp_output + MAXDATAPTS, 0.0f), MAXDATAPTS - ul_length)
                << method;
        }
    }
}

// An image of a short trace put back over a longer one written since (a
// fit's trials of longer sweeps ended) leaves nothing of the longer one,
// and what follows clears the trace as far as it was written.
TEST_F(OutputTrace, AShortTracePutBackOverALongerOneLeavesNothingOfIt) {
    build(1);
    const std::vector<float> shortTrace(fp_output, fp_output + ul_length);
    StateImage found;
    // The image is taken while only the 200-sample trace is held.
    addHeldTraceTo(found);
    writeTraceSamples(300000, [](float* trace) { std::fill(trace, trace + 300000, 7.5f); });
    // Putting the short image back must clear the 300000 samples written since, not only its own
    // 200.
    found.put();
    EXPECT_EQ(std::vector<float>(fp_output, fp_output + ul_length), shortTrace);
    EXPECT_EQ(std::count(fp_output + ul_length, fp_output + MAXDATAPTS, 0.0f), MAXDATAPTS - ul_length);
    writeTraceSamples(1000, [](float* trace) { std::fill(trace, trace + 1000, 2.5f); });
    // After 1000 samples are written, clearing must reach all of them; every sample of the array
    // is zero afterwards.
    clearTraceSamples();
    EXPECT_EQ(std::count(fp_output, fp_output + MAXDATAPTS, 0.0f), MAXDATAPTS);
}

TEST_F(OutputTrace, CurrentUsesTheVoltageOfItsOwnSample) {
    // From sample 100 on, the voltage is +0.06, so each sample must use its own voltage: sample 99
    // gives 1333.33 * -0.06 = -80, and sample 100 gives +80.
    for (int t = 100; t < ul_length; ++t) fp_stim[0][t] = 0.06f;
    build(2);
    EXPECT_NEAR(fp_output[99], -80.0f, 1e-3);
    EXPECT_NEAR(fp_output[100], 80.0f, 1e-3);
}

TEST_F(OutputTrace, AdaptivePointsAreResampledBySpline) {
    // start occupancy 0.3 in a monitored 20 pS state, 10 channels, pS
    i_IntegrateMonteCarlo = 2;
    RK5_DATA = 2;
    RK5_delay = 50;
    f_numchannels = 10.0f;
    f_initialconditions[1] = 0.3f;
    // adaptive points every 0.01 ms of a cubic occupancy; then leftovers of a
    // longer earlier run with larger, still increasing times
    const int stored = 151;
    for (int p = 1; p <= stored + 20; ++p) {
        const float tms = 0.01f * (p - 1);
        fp_x[p] = tms;
        y[1][p] = p <= stored ? 0.3f + 0.1f * tms * tms * tms : 99.0f;
    }
    kount = stored;
    // RKnumpts counts 15 points past the 151 stored, and those extra points hold the 99 leftovers.
    // After the build it must come down to 151, so the leftovers are never resampled.
    RKnumpts = stored + 15;
    build(1);
    // During the 50-sample delay the output holds the start occupancy: 10 channels * 0.3 * 20 pS =
    // 60.
    for (int t = 0; t < 50; ++t) ASSERT_FLOAT_EQ(fp_output[t], 60.0f) << t;
    EXPECT_EQ(RKnumpts, stored);
    for (int j : {0, 37, 120, 149}) {
        const double tms = 0.01 * j;
        // A full occupancy is worth 10 * 20 = 200 pS. At j = 120 (1.2 ms) the occupancy is 0.3 +
        // 0.1 * 1.728 = 0.4728, so the sample should be 94.56.
        EXPECT_NEAR(fp_output[50 + j], 200.0 * (0.3 + 0.1 * tms * tms * tms), 0.05) << j;
    }
    std::vector<double> x, v;
    ui::getPlotData(panelHandle, MAIN_GRAPH, newestPlot(panelHandle, MAIN_GRAPH), x, v);
    // 50 delay samples plus 150 resampled ones fill the 200-sample sweep.
    EXPECT_EQ(v.size(), 200u);
    f_initialconditions[1] = 0.0f;
    // Clears the adaptive times and start value that this test set, so later tests do not read
    // them.
    for (int p = 1; p <= stored + 20; ++p) fp_x[p] = 0.0f;
}

TEST_F(OutputTrace, UnitRingsKeepSimulationAndAnalysisUnitsInStep) {
    // The main ring carries the analysis unit along: unit 0 on one ring puts 0 on the other. The
    // Vrev box is dimmed for it and undimmed for unit 2.
    ui::test::userSetValue(panelHandle, MAIN_UNITS, 0);
    EXPECT_EQ(i_pApS, 0);
    EXPECT_EQ(i_analysisunits, 0);
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandle, MAIN_VREV, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    std::string heading;
    ui::getCtrlVal(panelHandleTable, VALUETABLE_HEADING, heading);
    EXPECT_EQ(heading, "X (ms)  Y( #chans)");
    ui::test::userSetValue(panelHandleAn, ANALYSIS_UNITS, 5);  // mV: the simulation unit stays
    EXPECT_EQ(i_analysisunits, 5);
    EXPECT_EQ(i_pApS, 0);
    // Analysis unit 2 is carried back to the simulation, unlike the 5 just before.
    ui::test::userSetValue(panelHandleAn, ANALYSIS_UNITS, 2);
    EXPECT_EQ(i_pApS, 2);
    ui::getCtrlVal(panelHandleTable, VALUETABLE_HEADING, heading);
    EXPECT_EQ(heading, "X (ms)    Y (pA)");
    ui::getCtrlAttribute(panelHandle, MAIN_VREV, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
}

TEST_F(OutputTrace, AutomaticNoiseAndFilterAreApplied) {
    AUTONOISE = 1;
    f_STD = 2.0f;
    // Unit 3 gives an open fraction near 0.6667. The noise added, with a deviation of 2, should
    // give a variance near 4, well above the 1 required.
    build(3);
    double sum = 0.0, sq = 0.0;
    for (int t = 0; t < 200; ++t) {
        sum += fp_output[t];
        sq += fp_output[t] * fp_output[t];
    }
    const double mean = sum / 200;
    EXPECT_NEAR(mean, 0.6667, 0.5);
    EXPECT_GT(sq / 200 - mean * mean, 1.0);  // noise of deviation 2 was added
    AUTONOISE = 0;
    f_STD = 1.0f;
}

TEST_F(OutputTrace, CutOffBoxesAndDeviationBoxesMirrorEachOther) {
    auto value = [](int panel, int ctrl) {
        double v = 0;
        ui::getCtrlVal(panel, ctrl, v);
        return v;
    };
    // The cut-off typed in any of the three boxes reaches the other two and Fc_cutoff; the two
    // deviation boxes mirror each other and f_STD.
    ui::test::userSetValue(panelHandle, MAIN_AUTOFC, 3.0);
    EXPECT_EQ(Fc_cutoff, 3.0f);
    EXPECT_EQ(value(panelHandleNoise, NOISE_FC), 3.0);
    EXPECT_EQ(value(panelHandle, MAIN_FC2), 3.0);
    ui::test::userSetValue(panelHandleNoise, NOISE_FC, 1.5);
    EXPECT_EQ(value(panelHandle, MAIN_AUTOFC), 1.5);
    EXPECT_EQ(value(panelHandle, MAIN_FC2), 1.5);
    ui::test::userSetValue(panelHandleNoise, NOISE_STD, 0.5);
    EXPECT_EQ(value(panelHandle, MAIN_NOISESTD), 0.5);
    ui::test::userSetValue(panelHandle, MAIN_NOISESTD, 0.75);
    EXPECT_EQ(value(panelHandleNoise, NOISE_STD), 0.75);
    EXPECT_EQ(f_STD, 0.75f);
    // Puts the cut-off back to 2.0 through a box, so every mirror shows it again.
    ui::test::userSetValue(panelHandle, MAIN_AUTOFC, 2.0);
    f_STD = 1.0f;
}

TEST_F(OutputTrace, RectangularNoiseFromThePanelHasTheEnteredMean) {
    // 20000 zeroed samples are enough for the noise mean to fall within 0.01 of the 0 entered.
    ul_length = 20000;
    for (int t = 0; t < ul_length; ++t) fp_output[t] = 0.0f;
    ui::setCtrlVal(panelHandleNoise, NOISE_MEAN, 0.0);
    fireEvent(panelHandleNoise, NOISE_RECTNOISE, ui::EVENT_COMMIT);
    double sum = 0.0;
    for (int t = 0; t < ul_length; ++t) sum += fp_output[t];
    EXPECT_NEAR(sum / ul_length, 0.0, 0.01);
    // Making noise counts as data being present; the flag is cleared so later tests start without
    // data.
    EXPECT_EQ(DATAPRESENT, 1);
    DATAPRESENT = 0;
}

}  // namespace
}  // namespace ivale

namespace ivale {
namespace {

// Another fixture with nothing added; each test puts back the globals it moves.
class ValueTable : public PanelFixture {};

TEST_F(ValueTable, FillsOneRowPerAdaptivePointWithANoticeAboveFiveThousandOneHundred) {
    i_IntegrateMonteCarlo = 2;
    // Each case gives a number of stored points and whether the slow-operation notice is due. The
    // notice appears above 5100: 6000 raises it, while 5100 and 12 do not.
    const struct {
        int points;
        bool notice;
    } cases[] = {{6000, true}, {12, false}, {5100, false}};
    for (const auto& c : cases) {
        for (int p = 1; p <= c.points + 5; ++p) {
            // Five points past the stored ones get time 0, while RKnumpts counts them too. The
            // table must still end at the last stored point, and RKnumpts must come down to it.
            fp_x[p] = p <= c.points ? 0.01f * p : 0.0f;
            fp_y[p] = 2.0f * p;
        }
        RKnumpts = c.points + 5;  // counts more than were stored
        ui::test::clearPopups();
        fireEvent(panelHandleTable, VALUETABLE_FILL, ui::EVENT_COMMIT);
        EXPECT_EQ(RKnumpts, c.points);
        int rows = 0;
        ui::getNumTableRows(panelHandleTable, VALUETABLE_VALUES, rows);
        EXPECT_EQ(rows, c.points);
        float t = 0, v = 0;
        // Rows and columns count from 1, so row c.points is the last one; it holds time 0.01 *
        // points and value 2 * points.
        ui::getTableCellVal(panelHandleTable, VALUETABLE_VALUES, ui::Cell{c.points, 1}, t);
        ui::getTableCellVal(panelHandleTable, VALUETABLE_VALUES, ui::Cell{c.points, 2}, v);
        EXPECT_EQ(t, 0.01f * c.points);
        EXPECT_EQ(v, 2.0f * c.points);
        ASSERT_EQ(ui::test::popups().size(), c.notice ? 1u : 0u) << c.points;
        if (c.notice) {
            EXPECT_EQ(ui::test::lastPopup().title, "! Slow operation");
            EXPECT_EQ(ui::test::lastPopup().text, "Creating the table of values may take some time.");
        }
    }
    // Clears every adaptive point any case wrote (up to 6005), and the Close button hides the
    // table again.
    for (int p = 1; p <= 6005; ++p) fp_x[p] = fp_y[p] = 0.0f;
    RKnumpts = 0;
    i_IntegrateMonteCarlo = 1;
    fireEvent(panelHandleTable, VALUETABLE_CLOSE, ui::EVENT_COMMIT);
}

TEST_F(ValueTable, ToolsFilterMenuFillsAndShowsTheNoisePanel) {
    f_filt_mean = 0.5f;
    f_STD = 0.25f;
    Fc_cutoff = 4.0f;
    // The menu copies the mean, the cut-off and the deviation into the noise panel and shows it.
    // Done reads the deviation back into f_STD and hides the panel.
    ASSERT_EQ(ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_TOOLS_FILTER), 0);
    int shown = 0;
    ui::getPanelAttribute(panelHandleNoise, ui::ATTR_VISIBLE, shown);
    EXPECT_EQ(shown, 1);
    float v = 0;
    ui::getCtrlVal(panelHandleNoise, NOISE_MEAN, v);
    EXPECT_EQ(v, 0.5f);
    ui::getCtrlVal(panelHandleNoise, NOISE_FC, v);
    EXPECT_EQ(v, 4.0f);
    ui::setCtrlVal(panelHandleNoise, NOISE_STD, 0.75f);
    fireEvent(panelHandleNoise, NOISE_DONE, ui::EVENT_COMMIT);
    EXPECT_EQ(f_STD, 0.75f);
    ui::getPanelAttribute(panelHandleNoise, ui::ATTR_VISIBLE, shown);
    EXPECT_EQ(shown, 0);
    f_filt_mean = 0.0f;
    f_STD = 1.0f;
    Fc_cutoff = 2.0f;
}

}  // namespace
}  // namespace ivale
