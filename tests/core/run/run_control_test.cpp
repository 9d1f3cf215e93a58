// Run options, the Refresh button and the main-panel setting callbacks,
// driven headless through the panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/q_panel.h"
#include "shared/parameter_commands.h"
#include "analysis/analysis_state.h"
#include "core/setting_callbacks.h"
#include "shared/shared_state.h"
#include "shared/held_trace.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/rc_state.h"
#include "tests/core/run/run_fixture.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/sweepio/abf_header_bytes.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

class RunOptions : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        AUTOSAVE = 0;
        AUTOSAVEFILETYPE = 1;
        autodatafilename[0] = '\0';
        ul_length = 10240;
        adinterval = 0.01f;
        SetModValues();
    }
    static int switchValue(int control) {
        int v = -1;
        ui::getCtrlVal(panelHandle, control, v);
        return v;
    }
    static std::string autosaveBox() {
        std::string s;
        ui::getCtrlVal(panelHandle, MAIN_AUTOSAVEFILE, s);
        return s;
    }
};

TEST_F(RunOptions, AutosaveWithAChosenFile) {
    ui::test::queueFile(path("runs.abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    EXPECT_EQ(ui::test::popups().back().title, "Append data to ABF File");
    EXPECT_EQ(AUTOSAVE, 1);
    EXPECT_EQ(std::string(autodatafilename), path("runs.abf"));
    EXPECT_EQ(autosaveBox(), path("runs.abf"));
}

TEST_F(RunOptions, CancelledAutosaveDialogTurnsAutosaveOff) {
    ui::test::queueCancel();
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    EXPECT_EQ(AUTOSAVE, 0);
    EXPECT_EQ(switchValue(MAIN_AUTOSAVE), 0);
    EXPECT_EQ(autosaveBox(), "");
}

TEST_F(RunOptions, TooLongAutosaveNameIsRefused) {
    ui::test::queueFile(path(std::string(300, 'a') + ".abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    EXPECT_EQ(AUTOSAVE, 0);
    EXPECT_EQ(popupsTitled("! File error"), 1);
    EXPECT_EQ(std::string(autodatafilename), "");
}

TEST_F(RunOptions, ChangingTheTypeAsksForAFileOfThatType) {
    ui::test::queueFile(path("runs.abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    ui::test::clearPopups();
    ui::test::queueFile(path("runs.asc"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVETYPE, 0);
    ASSERT_FALSE(ui::test::popups().empty());
    EXPECT_EQ(ui::test::popups().back().title, "Append data to single column ASCII File");
    EXPECT_EQ(AUTOSAVEFILETYPE, 0);
    EXPECT_EQ(std::string(autodatafilename), path("runs.asc"));
    // Cancelled: autosave goes off rather than write ABF data into the ASCII file.
    ui::test::queueCancel();
    userSetValue(panelHandle, MAIN_AUTOSAVETYPE, 1);
    EXPECT_EQ(AUTOSAVEFILETYPE, 1);
    EXPECT_EQ(AUTOSAVE, 0);
    EXPECT_EQ(switchValue(MAIN_AUTOSAVE), 0);
    // With autosave off the type changes without a question.
    ui::test::clearPopups();
    userSetValue(panelHandle, MAIN_AUTOSAVETYPE, 0);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(AUTOSAVEFILETYPE, 0);
}

// The autosave box names the file autosave appends to while autosave is on
// and nothing while it is off, whichever command drew it last.
TEST_F(RunOptions, TheAutosaveBoxNamesTheFileOnlyWhileAutosaveIsOn) {
    ui::test::queueFile(path("runs.abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    ASSERT_EQ(autosaveBox(), path("runs.abf"));
    ASSERT_TRUE(saveParameterFileAs(path("kept.mod")));
    EXPECT_EQ(autosaveBox(), path("runs.abf"));
    userSetValue(panelHandle, MAIN_AUTOSAVE, 0);
    EXPECT_EQ(autosaveBox(), "");
    ui::test::queueCancel();
    fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
    EXPECT_EQ(autosaveBox(), "");
    EXPECT_EQ(std::string(autodatafilename), path("runs.abf"));   // kept for the next time it is on
}

// The Q panel follows a new sample interval: it stays at the time it showed,
// at that time's sample on the new grid, with the results solved there.
TEST_F(RunOptions, TheQPanelFollowsANewSampleInterval) {
    choosePublishedModel(100);   // AChR-CH82: its automatic agonist step
    ASSERT_EQ(SolveQ(1, 300), 0);
    const auto boxes = [] {
        int sample = 0;
        double time = 0.0;
        ui::getCtrlVal(panelHandleQ, QMATRIX_SAMPLE, sample);
        ui::getCtrlVal(panelHandleQ, QMATRIX_TIME, time);
        return std::pair{sample, time};
    };
    const double time = boxes().second;
    ASSERT_NEAR(time, 3.0, 1e-6);
    userSetValue(panelHandle, MAIN_ADINTERVAL, 0.02);
    ASSERT_FLOAT_EQ(adinterval, 0.02f);
    EXPECT_EQ(boxes().first, 150);
    EXPECT_NEAR(boxes().second, time, 1e-6);
    const std::vector<float> shown(q_probabilities + 1, q_probabilities + NUM_STATES + 1);
    ASSERT_EQ(SolveQ(0, 150), 0);
    EXPECT_EQ(shown, std::vector<float>(q_probabilities + 1, q_probabilities + NUM_STATES + 1));
    ui::hidePanel(panelHandleQ);
}

TEST_F(RunOptions, SwitchesSetTheirOptions) {
    // Where they are live: single subunits, several Monte Carlo runs.
    userSetValue(panelHandle, MAIN_MULTISUB, 0);
    userSetValue(panelHandle, MAIN_METHOD, 1);
    userSetValue(panelHandle, MAIN_NUMRUNS, 3);
    userSetValue(panelHandle, MAIN_RESEED, 0);
    userSetValue(panelHandle, MAIN_SHOWALL, 0);
    userSetValue(panelHandle, MAIN_AUTOANALYZE, 1);
    EXPECT_EQ(i_reseedsimulation, 0);
    EXPECT_EQ(i_showalltraces, 0);
    EXPECT_EQ(i_autoanalyze, 1);
    userSetValue(panelHandle, MAIN_RESEED, 1);
    userSetValue(panelHandle, MAIN_SHOWALL, 1);
    userSetValue(panelHandle, MAIN_AUTOANALYZE, 0);
}

TEST_F(RunOptions, RefreshAfterAPartialReadIsRefused) {
    PARSE = 1;
    DATAPRESENT = 0;
    fireEvent(panelHandle, MAIN_REFRESH, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().text, "Cannot refresh since data has been parsed (resampled).");
    EXPECT_EQ(DATAPRESENT, 0);
    PARSE = 0;
}

TEST_F(RunOptions, RefreshOfACorrectedTraceAsksFirst) {
    ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 0);
    MULTIPLESUBUNITS = 0;
    RC_CORRECTED = 1;
    DATAPRESENT = 0;
    ui::test::queueNo();
    fireEvent(panelHandle, MAIN_REFRESH, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().title, "! Warning");
    EXPECT_EQ(RC_CORRECTED, 1);
    EXPECT_EQ(DATAPRESENT, 0);
    ui::test::queueYes();
    fireEvent(panelHandle, MAIN_REFRESH, ui::EVENT_COMMIT);
    EXPECT_EQ(RC_CORRECTED, 0);
    EXPECT_EQ(DATAPRESENT, 1);
}

TEST_F(RunOptions, RefreshOfAMultiSubunitMonteCarloTraceReplotsIt) {
    MULTIPLESUBUNITS = 1;
    i_IntegrateMonteCarlo = 1;
    ul_length = 50;
    for (int i = 0; i < 50; ++i) fp_output[i] = static_cast<float>(i);
    fireEvent(panelHandle, MAIN_REFRESH, ui::EVENT_COMMIT);
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(fp_output[49], 49.0f);   // not rebuilt
    EXPECT_EQ(DATAPRESENT, 1);
    ul_length = 10240;
}

// Autosave in ABF across a change of the sample interval: the header holds
// one interval for all its episodes, so the run at the new interval is
// refused with a message and the file keeps its episodes, read back by the
// program and from the header's bytes at their own interval. A new autosave
// file takes the runs of the new interval.
TEST_F(RunOptions, AutosaveAbfKeepsEveryEpisodeAtItsOwnInterval) {
    testing::typeThreeStateChain();   // a probability
    userSetValue(panelHandle, MAIN_NUMPOINTS, 2000);
    userSetValue(panelHandle, MAIN_ADINTERVAL, 0.01);
    ui::test::queueFile(path("runs.abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    ASSERT_EQ(AUTOSAVE, 1);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    const std::vector<float> first(fp_output, fp_output + 2000);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_TRUE(ui::test::popups().empty() || ui::test::lastPopup().title != "! File error");

    userSetValue(panelHandle, MAIN_ADINTERVAL, 0.02);
    ui::test::clearPopups();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("! File error"), 1);
    EXPECT_NE(ui::test::lastPopup().text.find("sampled at 0.01 ms and this run at 0.02 ms"), std::string::npos)
        << ui::test::lastPopup().text;
    EXPECT_FLOAT_EQ(traceInterval(), 0.02f);   // the run itself is made and shown
    testing::AbfHeaderBytes h = testing::abfHeaderOf(path("runs.abf"));
    ASSERT_TRUE(h.read);
    EXPECT_EQ(h.episodes, 2);
    EXPECT_EQ(h.samples, 4000);
    EXPECT_FLOAT_EQ(h.intervalUs, 10.0f);
    EXPECT_EQ(h.unit, "Po");
    // A Monte Carlo run of three passes at 0.02 ms: one message, not one a pass.
    userSetValue(panelHandle, MAIN_METHOD, 1);
    userSetValue(panelHandle, MAIN_NUMCHANNELS, 20);
    userSetValue(panelHandle, MAIN_NUMRUNS, 3);
    ui::test::clearPopups();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("! File error"), 1);
    EXPECT_EQ(testing::abfHeaderOf(path("runs.abf")).episodes, 2);
    userSetValue(panelHandle, MAIN_METHOD, 0);
    userSetValue(panelHandle, MAIN_NUMRUNS, 1);

    // A new autosave file for the runs at 0.02 ms.
    userSetValue(panelHandle, MAIN_AUTOSAVE, 0);
    ui::test::queueFile(path("coarse.abf"), true);
    userSetValue(panelHandle, MAIN_AUTOSAVE, 1);
    ui::test::clearPopups();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("! File error"), 0);
    h = testing::abfHeaderOf(path("coarse.abf"));
    ASSERT_TRUE(h.read);
    EXPECT_EQ(h.episodes, 1);
    EXPECT_FLOAT_EQ(h.intervalUs, 20.0f);

    // The program reads the first file's episodes at their own interval.
    userSetValue(panelHandle, MAIN_AUTOSAVE, 0);
    ui::test::queueFile(path("runs.abf"));
    ASSERT_EQ(0, ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA));
    ui::test::clearAnswers();
    EXPECT_EQ(numepisodes, 2);
    EXPECT_FLOAT_EQ(traceInterval(), 0.01f);
    EXPECT_EQ(traceLength(), 2000);
    EXPECT_EQ(i_analysisunits, 3);
    for (int i : {0, 500, 1999}) EXPECT_EQ(fp_output[i], first[std::size_t(i)]) << i;
}

class SettingCallbacks : public RunOptions {
protected:
    static int xPrecision(int panel, int graph) {
        int p = -1;
        ui::getCtrlAttribute(panel, graph, ui::ATTR_XPRECISION, p);
        return p;
    }
};

TEST_F(SettingCallbacks, SweepPrecisionFromTheSingleIntervalTimesLength) {
    EXPECT_EQ(sweepAxisPrecision(0.01f, 1000), 2);    // 0.01f * 1000 lies just below 10
    EXPECT_EQ(sweepAxisPrecision(0.01f, 10240), 0);   // 102.4 ms
    EXPECT_EQ(sweepAxisPrecision(0.01f, 5000), 1);
}

TEST_F(SettingCallbacks, NewIntervalRecomputesTheTimeBase) {
    STIM_MODE = 1;   // the automatic protocol in place
    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, 1);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, 10240);
    writeTraceSamples(10240, [](float* trace) { std::fill(trace, trace + 10240, 1.0f); });
    DATAPRESENT = 1;
    ui::plotY(panelHandle, MAIN_GRAPH, fp_output, 10, ui::PLOT_THIN_LINE, 0);
    userSetValue(panelHandle, MAIN_ADINTERVAL, 0.001);
    EXPECT_FLOAT_EQ(adinterval, 0.001f);
    EXPECT_EQ(fp_output[0], 0.0f);
    EXPECT_EQ(fp_output[10239], 0.0f);
    EXPECT_EQ(DATAPRESENT, 0);
    int plots = -1;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(plots, 0);
    // 10.24 ms: one digit on both time axes.
    EXPECT_EQ(xPrecision(panelHandle, MAIN_GRAPH), 1);
    EXPECT_EQ(xPrecision(panelHandleAn, ANALYSIS_GRAPH), 1);
    // The automatic step is rebuilt on the new grid: 1 ms is now sample 1000.
    EXPECT_EQ(fp_stim[1][999], 0.0f);
    EXPECT_EQ(fp_stim[1][1000], 0.005f);
    userSetValue(panelHandle, MAIN_ADINTERVAL, 0.01);
    EXPECT_EQ(xPrecision(panelHandle, MAIN_GRAPH), 0);
}

TEST_F(SettingCallbacks, NonPositiveIntervalIsRefused) {
    ui::setCtrlVal(panelHandle, MAIN_ADINTERVAL, 0.0f);
    fireEvent(panelHandle, MAIN_ADINTERVAL, ui::EVENT_COMMIT);
    EXPECT_FLOAT_EQ(adinterval, 0.01f);
    float shown = 0.0f;
    ui::getCtrlVal(panelHandle, MAIN_ADINTERVAL, shown);
    EXPECT_FLOAT_EQ(shown, 0.01f);
}

TEST_F(SettingCallbacks, LongerRecordExtendsTheVoltageOnYes) {
    STIM_MODE = 2;   // manual: the set-up keeps profile 0
    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, 2);
    ui::setCtrlVal(panelHandle, MAIN_VHOLD, -60.0f);
    f_voltage = -60.0f;
    std::fill(fp_stim[0], fp_stim[0] + 30000, 0.5f);
    ui::test::queueYes();
    userSetValue(panelHandle, MAIN_NUMPOINTS, 20000);
    EXPECT_EQ(ui::test::popups().front().title, "! New length specified");
    EXPECT_EQ(ul_length, 20000);
    EXPECT_EQ(i_analysislength, 20000);
    EXPECT_EQ(fp_stim[0][10238], 0.5f);
    EXPECT_FLOAT_EQ(fp_stim[0][10239], -0.06f);   // the old last sample is rewritten too
    EXPECT_FLOAT_EQ(fp_stim[0][19999], -0.06f);
    EXPECT_EQ(fp_stim[0][20000], 0.5f);
    std::string sweep;
    ui::getCtrlVal(panelHandle, MAIN_SWEEPLENGTH, sweep);
    EXPECT_EQ(sweep, "2.000e+02ms");
    EXPECT_EQ(xPrecision(panelHandle, MAIN_GRAPH), 0);
    EXPECT_EQ(DATAPRESENT, 0);

    // No: the samples stay; the unchanged length still asks.
    std::fill(fp_stim[0], fp_stim[0] + 30000, 0.5f);
    ui::test::clearPopups();
    ui::test::queueNo();
    userSetValue(panelHandle, MAIN_NUMPOINTS, 20000);
    EXPECT_EQ(popupsTitled("! New length specified"), 1);
    EXPECT_EQ(fp_stim[0][19999], 0.5f);

    // Shorter: no question, nothing touched; the time axes get their digits.
    ui::test::clearPopups();
    userSetValue(panelHandle, MAIN_NUMPOINTS, 1000);
    EXPECT_EQ(popupsTitled("! New length specified"), 0);
    EXPECT_EQ(fp_stim[0][500], 0.5f);
    EXPECT_EQ(xPrecision(panelHandle, MAIN_GRAPH), 2);
    EXPECT_EQ(xPrecision(panelHandleAn, ANALYSIS_GRAPH), 2);
    ui::setCtrlVal(panelHandle, MAIN_VHOLD, 0.0f);
    f_voltage = 0.0f;
    userSetValue(panelHandle, MAIN_NUMPOINTS, 10240);
}

TEST_F(SettingCallbacks, NewHoldingPotentialReplacesTheVoltageOnYes) {
    ul_length = 100;
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, 100);
    std::fill(fp_stim[0], fp_stim[0] + 200, 0.5f);
    ui::test::queueYes();
    userSetValue(panelHandle, MAIN_VHOLD, -80.0);
    EXPECT_EQ(ui::test::popups().front().title, "! New timeinterval specified");
    EXPECT_FLOAT_EQ(fp_stim[0][99], -0.08f);
    EXPECT_EQ(fp_stim[0][100], 0.5f);
    ui::test::queueNo();
    userSetValue(panelHandle, MAIN_VHOLD, -20.0);
    EXPECT_FLOAT_EQ(fp_stim[0][0], -0.08f);
    userSetValue(panelHandle, MAIN_VHOLD, 0.0);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, 10240);
    ul_length = 10240;
}

TEST_F(SettingCallbacks, MethodShowsItsControlsAndMultiSubunitsForcesTheRunOptions) {
    ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 0);
    userSetValue(panelHandle, MAIN_METHOD, 2);
    int v = -1;
    ui::getCtrlAttribute(panelHandle, MAIN_RK5PREC, ui::ATTR_VISIBLE, v);
    EXPECT_EQ(v, 1);
    ui::getCtrlAttribute(panelHandle, MAIN_INTSTEP, ui::ATTR_VISIBLE, v);
    EXPECT_EQ(v, 0);
    ui::getCtrlAttribute(panelHandle, MAIN_RKTABLE, ui::ATTR_DIMMED, v);
    EXPECT_EQ(v, 0);

    ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 1);
    MULTIPLESUBUNITS = 1;
    ui::setCtrlVal(panelHandle, MAIN_NUMRUNS, 5);
    userSetValue(panelHandle, MAIN_METHOD, 1);
    EXPECT_EQ(i_IntegrateMonteCarlo, 1);
    EXPECT_EQ(numpasses, 1);
    EXPECT_EQ(i_reseedsimulation, 0);
    EXPECT_EQ(i_showalltraces, 0);
    ui::getCtrlVal(panelHandle, MAIN_NUMRUNS, v);
    EXPECT_EQ(v, 1);
    ui::getCtrlAttribute(panelHandle, MAIN_SHOWALL, ui::ATTR_DIMMED, v);
    EXPECT_EQ(v, 1);
    ui::getCtrlAttribute(panelHandle, MAIN_INTSTEP, ui::ATTR_VISIBLE, v);
    EXPECT_EQ(v, 0);
}

TEST_F(SettingCallbacks, ClearMultiSweepTable) {
    fst[3][2] = 7.0f;
    ui::setTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{3, 5}, 7.0);
    fireEvent(panelHandleStim, STIM_CLEARMULTI, ui::EVENT_COMMIT);
    EXPECT_EQ(fst[3][2], 0.0f);
    double cell = -1.0;
    ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{3, 5}, cell);
    EXPECT_EQ(cell, 0.0);
}

}  // namespace
}  // namespace ivale
