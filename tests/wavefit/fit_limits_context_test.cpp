// The waveform fit's parameter list and the fit contexts of the fit-limits
// panel, the trial rates with their constraints, the alignment and the
// behaviour of the simplex runs (restarts, stop, one evaluation, log).
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../files/files_test_util.h"
#include "../files/write_failures.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_model.h"
#include "shared/parameter_commands.h"
#include "wavefit/fit_display.h"
#include "wavefit/rate_objective.h"
#include "wavefit/unpack_rates.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

class ContextTest : public WaveFitTest {
protected:
    std::string nameOf(int v) {
        std::string text;
        ui::getCtrlVal(panelHandleFitParam, FITPARAM_NAME1 + v - 1, text);
        return text;
    }
    int colourOf(int ctrl) {
        int colour = -1;
        ui::getCtrlAttribute(panelHandleFitParam, ctrl, ui::ATTR_TEXT_COLOR, colour);
        return colour;
    }
    int dimmed(int ctrl) {
        int d = -1;
        ui::getCtrlAttribute(panelHandleFitParam, ctrl, ui::ATTR_DIMMED, d);
        return d;
    }
};

TEST_F(ContextTest, GridCandidatesAreTheLinksBetweenSwitchedOnStates) {
    gridLink(1, 2, 0.0, 0.0);
    *stateSwitch[7] = iSonoff[7] = 1;  // link 2-7 has only one... both on: 2 and 7
    *stateSwitch[3] = iSonoff[3] = 0;
    AUTOGENFITLIMS = 1;
    SetWaveFitValues();
    SetWaveFitLabels();
    EXPECT_EQ(nameOf(1), "K1,2");
    EXPECT_EQ(nameOf(2), "K2,1");
    EXPECT_EQ(nameOf(3), "K2,7");
    EXPECT_EQ(nameOf(4), "K7,2");
    EXPECT_EQ(nameOf(5), "");
    EXPECT_EQ(wave_hiloparameter[1][0], 0.0);
    EXPECT_EQ(wave_hiloparameter[1][1], 0.0);

    // A factor of 0 becomes 2; a rate of 50 gets (25, 100).
    FitLimXFold = 0.0f;
    K1on = 50.0;
    SetWaveFitValues();
    SetWaveFitLabels();
    EXPECT_EQ(FitLimXFold, 2.0f);
    EXPECT_EQ(wave_hiloparameter[1][0], 25.0);
    EXPECT_EQ(wave_hiloparameter[1][1], 100.0);
}

TEST_F(ContextTest, ConstrainedRatesAreNamedInTheirColoursAndHeldFixed) {
    gridLink(1, 2, 10.0, 20.0);
    gridLink(1, 6, 10.0, 20.0);
    // K2,1 balances a loop and is set by a rate constraint: blue; K6,1 only
    // by a loop: green; a record whose flag is 2 marks nothing.
    iloopconstraints[1][0] = 1;
    iloopconstraints[1][9] = 2;
    iloopconstraints[1][10] = 1;
    iloopconstraints[2][0] = 1;
    iloopconstraints[2][9] = 6;
    iloopconstraints[2][10] = 1;
    iconstraints[1][0] = 1;
    iconstraints[1][1] = 2;
    iconstraints[1][2] = 1;
    iconstraints[2][0] = 2;
    iconstraints[2][1] = 1;
    iconstraints[2][2] = 2;
    wave_fixedvar[3] = 1;  // K1,6 fixed by the user
    SetWaveFitValues();
    SetWaveFitLabels();
    EXPECT_EQ(colourOf(FITPARAM_NAME1), ui::COLOR_BLACK);
    EXPECT_EQ(wave_fixedvar[1], 0);
    EXPECT_EQ(colourOf(FITPARAM_NAME1 + 1), ui::COLOR_BLUE);
    EXPECT_EQ(wave_fixedvar[2], 1);
    EXPECT_EQ(colourOf(FITPARAM_NAME1 + 3), ui::COLOR_GREEN);
    EXPECT_EQ(wave_fixedvar[4], 1);
    // grid form, fixed by the user only: black name, red fixed box and seed
    EXPECT_EQ(colourOf(FITPARAM_NAME1 + 2), ui::COLOR_BLACK);
    EXPECT_EQ(colourOf(FITPARAM_FIXED1 + 2), ui::COLOR_RED);
    EXPECT_EQ(colourOf(FITPARAM_SEED1 + 2), ui::COLOR_RED);
}

// Limits, fixed flags and seeds typed on the fit-limits panel belong to a
// rate, not to a row: when the list of fitted rates changes they move with
// their rate, a rate that leaves and comes back finds them again, a new rate
// starts free, and a flag only a constraint had set goes with the constraint.
TEST_F(ContextTest, LimitsAndFixedFlagsStayWithTheirRateWhenTheListChanges) {
    gridLink(2, 3, 10.0, 20.0);  // rows 1, 2: K2,3 K3,2
    gridLink(3, 4, 30.0, 40.0);  // rows 3, 4: K3,4 K4,3
    auto openPanel = [] { ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT); };
    auto closePanel = [] { ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT); };
    auto lower = [](int v) { double x = 0; ui::getCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + v - 1, x); return x; };
    SetWaveFitValues();
    openPanel();
    ASSERT_EQ(nameOf(3), "K3,4");
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + 2, 7.0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_UPPER1 + 2, 8.0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_FIXED1 + 3, 1);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + 0, 1.5);
    closePanel();

    // State 1 comes in: link 1-2 is listed first and every earlier rate moves
    // down two rows.
    gridLink(1, 2, 50.0, 60.0);
    openPanel();
    ASSERT_EQ(nameOf(5), "K3,4");
    EXPECT_EQ(wave_hiloparameter[5][0], 7.0);
    EXPECT_EQ(wave_hiloparameter[5][1], 8.0);
    EXPECT_EQ(lower(5), 7.0);
    EXPECT_EQ(wave_fixedvar[6], 1);
    EXPECT_EQ(wave_fixedvar[4], 0);
    EXPECT_EQ(wave_hiloparameter[3][0], 1.5);  // K2,3
    // K1,2 is new: limits never set follow the automatic rule around its rate
    EXPECT_EQ(wave_hiloparameter[1][0], 50.0 / FitLimXFold);
    EXPECT_EQ(wave_hiloparameter[1][1], 50.0 * FitLimXFold);
    closePanel();

    // ... and goes again: K3,4 is back on row 3 with its limits.
    *stateSwitch[1] = iSonoff[1] = 0;
    openPanel();
    ASSERT_EQ(nameOf(3), "K3,4");
    EXPECT_EQ(wave_hiloparameter[3][0], 7.0);
    EXPECT_EQ(wave_fixedvar[4], 1);
    EXPECT_EQ(wave_hiloparameter[1][0], 1.5);
    closePanel();

    // A rate constraint on K2,3 holds it fixed while it is active; switched
    // off, the rate is free again. K4,3, fixed by the user, stays fixed.
    iconstraints[1][0] = 1;
    iconstraints[1][1] = 2;
    iconstraints[1][2] = 3;
    iconstraints[2][0] = 1;
    iconstraints[2][1] = 4;
    iconstraints[2][2] = 3;
    openPanel();
    EXPECT_EQ(wave_fixedvar[1], 1);
    EXPECT_EQ(wave_fixedvar[4], 1);
    closePanel();
    iconstraints[1][0] = 0;
    iconstraints[2][0] = 0;
    openPanel();
    EXPECT_EQ(wave_fixedvar[1], 0);
    EXPECT_EQ(wave_fixedvar[4], 1);
    closePanel();
}

// Saved after the list of fitted rates changed (and before anything listed
// them again), a parameter file still gives each limit row to its rate when
// it is read back.
TEST_F(ContextTest, SavedLimitsStayWithTheirRateAfterTheListChanged) {
    ivale::testing::TempFolder dir;
    gridLink(2, 3, 10.0, 20.0);  // rows 1, 2: K2,3 K3,2
    gridLink(3, 4, 30.0, 40.0);  // rows 3, 4: K3,4 K4,3
    SetWaveFitValues();
    ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    ASSERT_EQ(nameOf(3), "K3,4");
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + 2, 7.0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_FIXED1 + 3, 1);
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
    const double lowerK23 = wave_hiloparameter[1][0];
    ASSERT_NE(lowerK23, 7.0);

    gridLink(1, 2, 50.0, 60.0);  // K1,2 K2,1 come first in the list now
    SetKValues();
    ASSERT_TRUE(copyToBuffer(cfgfilename, dir.path("moved.mod")));
    ASSERT_TRUE(write_parameters());
    wave_hiloparameter[3][0] = wave_hiloparameter[5][0] = 0.0;
    wave_fixedvar[4] = wave_fixedvar[6] = 0;
    ASSERT_TRUE(read_parameters());

    ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    ASSERT_EQ(nameOf(5), "K3,4");
    EXPECT_EQ(wave_hiloparameter[5][0], 7.0);
    EXPECT_EQ(wave_fixedvar[6], 1);
    EXPECT_EQ(wave_hiloparameter[3][0], lowerK23);  // K2,3
    EXPECT_EQ(wave_fixedvar[4], 0);            // K3,2
}

// A parameter file's waveform limits and fixed flags reach the fit-limits
// panel as the file is read, so the next fit command reads them back from
// the panel instead of what the panel showed before; the seed shows the
// rate the fit starts from (here keeps: the rate is fixed), not the file's.
TEST_F(ContextTest, ParameterFileLimitsReachThePanelAndTheNextEvaluation) {
    ivale::testing::TempFolder dir;
    gridLink(1, 2, 200.0, 100.0);
    wave_fixedvar[1] = 1;
    wave_hiloparameter[1][0] = 5.0;
    wave_hiloparameter[1][1] = 6.0;
    wave_fvparameters[1] = 5.5;
    std::string text, error;
    ASSERT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    const std::string file = dir.writeText("limits.mod", text);

    // The panel shows other values for the waveform fit.
    wave_fixedvar[1] = 0;
    wave_hiloparameter[1][0] = 1.0;
    wave_hiloparameter[1][1] = 2.0;
    ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    ASSERT_TRUE(copyToBuffer(cfgfilename, file));
    ASSERT_TRUE(read_parameters());
    EXPECT_EQ(wave_hiloparameter[1][0], 5.0);

    loadSlot(1, 400, [](double t) { return twoState(200.0, 100.0, t); });
    SetWaveFitValues();
    pressOneStep();
    EXPECT_EQ(wave_fixedvar[1], 1);
    EXPECT_EQ(wave_hiloparameter[1][0], 5.0);
    EXPECT_EQ(wave_hiloparameter[1][1], 6.0);
    EXPECT_EQ(wave_fvparameters[1], 200.0);
    int fixedBox = 0;
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_FIXED1, fixedBox);
    EXPECT_EQ(fixedBox, 1);
}

TEST_F(ContextTest, TableFormListsAtMost72PositiveRates) {
    wave_ModelInterface = 0;
    int placed = 0;
    for (int i = 1; i <= NUM_STATES && placed < 73; ++i)
        for (int j = 1; j <= NUM_STATES && placed < 73; ++j)
            if (i != j) {
                Tk[i][j] = 1.0f + placed;
                ++placed;
            }
    wave_fixedvar[5] = 1;
    SetWaveFitValues();
    SetWaveFitLabels();
    EXPECT_TRUE(popupSaid("You cannot load more than 72 parameters into the waveform fitting protocol."));
    EXPECT_EQ(nameOf(1), "K1,2");
    EXPECT_EQ(nameOf(72), "K4,16");
    EXPECT_EQ(packvertices[72], 10416);
    EXPECT_EQ(colourOf(FITPARAM_NAME1 + 4), ui::COLOR_RED);  // table form: fixed by the user is red

    ui::test::clearPopups();
    Tk[4][17] = 0.0f;  // exactly 72
    SetWaveFitLabels();
    EXPECT_FALSE(popupSaid("You cannot load"));
}

TEST_F(ContextTest, ContextsEnableTheirRowsAndTheWaveformContextNeverItsSeeds) {
    expmodel = 6;
    FIXED = 1;
    FITLIMITS = 1;
    AUTOFITPARMS = 0;
    SetupFitModel();
    EXPECT_EQ(nameOf(1), "EC50");
    for (int v = 1; v <= 4; ++v) {
        EXPECT_EQ(dimmed(FITPARAM_FIXED1 + v - 1), 0) << v;
        EXPECT_EQ(dimmed(FITPARAM_LOWER1 + v - 1), 0) << v;
        EXPECT_EQ(dimmed(FITPARAM_SEED1 + v - 1), 1) << v;
    }
    EXPECT_EQ(dimmed(FITPARAM_FIXED1 + 4), 1);
    EXPECT_EQ(dimmed(FITPARAM_NAME1 + 4), 1);

    expmodel = 7;
    SetupFitModel();
    EXPECT_EQ(nameOf(4), "Popentot");
    EXPECT_EQ(dimmed(FITPARAM_FIXED1 + 3), 1);
    EXPECT_EQ(dimmed(FITPARAM_SEED1 + 4), 0);

    expmodel = 10;
    WAVE_FIXED = 1;
    WAVE_AUTOFITPARMS = 0;
    gridLink(1, 2, 1.0, 1.0);
    SetupFitModel();
    EXPECT_EQ(dimmed(FITPARAM_SEED1), 1);
    EXPECT_EQ(dimmed(FITPARAM_FIXED1), 0);
    int visible = 0;
    ui::getCtrlAttribute(panelHandleFitParam, FITPARAM_WAVELEGEND1, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);

    // right clicks on the fixed boxes: row 20 answers nothing, row 40 an empty help
    ui::test::clearPopups();
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_FIXED1 + 19, ui::EVENT_RIGHT_CLICK);
    EXPECT_TRUE(ui::test::popups().empty());
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_FIXED1 + 39, ui::EVENT_RIGHT_CLICK);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::lastPopup().title, "? Help");
    EXPECT_EQ(ui::test::lastPopup().text, "");
}

TEST_F(ContextTest, ReturnStoresThePanelIntoTheContextsOwnTable) {
    expmodel = 7;
    varsub_hiloparameter[2][1] = 3.0;
    SetFitLimitValues(varsub_hiloparameter, fixedvar, fvparameters, 1);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_UPPER1 + 1, 42.0);
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
    EXPECT_EQ(varsub_hiloparameter[2][1], 42.0);
    EXPECT_EQ(hiloparameter[2][1], 42.0);

    expmodel = -8;
    hiloparameter[1][1] = 5.0;
    SetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
    EXPECT_EQ(hiloparameter[1][1], 5.0);
}

TEST_F(ContextTest, TrialRatesTakeTheirAbsoluteValueInEitherForm) {
    gridLink(3, 4, 1.0, 1.0);
    std::vector<int> codes = {3, 10305};  // 10305: not a grid code, nothing written
    std::vector<double> trial = {-2.5, 9.0};
    i_ModelInterface = 1;
    wave_unpack_Kvalues(codes, trial);
    EXPECT_EQ(K3on, 2.5);
    EXPECT_EQ(trial[0], -2.5);

    i_ModelInterface = 0;
    codes = {10305, 11520};
    trial[0] = -4.0;
    wave_unpack_Kvalues(codes, trial);
    EXPECT_EQ(Tk[3][5], 4.0f);
    EXPECT_EQ(Tk[15][20], 9.0f);

    // a loop (1, 2, 7, 6) balanced by 6 -> 1 in the table form
    const float rates[][3] = {{1, 2, 2}, {2, 7, 3}, {7, 6, 5}, {2, 1, 1}, {7, 2, 4}, {6, 7, 6}, {1, 6, 10}};
    for (const auto& r : rates) Tk[static_cast<int>(r[0])][static_cast<int>(r[1])] = r[2];
    iloopconstraints[1][0] = 1;
    const int loop[4] = {1, 2, 7, 6};
    for (int p = 0; p < 4; ++p) iloopconstraints[1][1 + p] = loop[p];
    iloopconstraints[1][9] = 6;
    iloopconstraints[1][10] = 1;
    wave_unpack_Kvalues({}, {});
    EXPECT_FLOAT_EQ(Tk[6][1], 8.0f);
}

TEST_F(ContextTest, AlignmentFindsTheShiftAndKeepsTheEarlierOfEqualOffsets) {
    adinterval = 0.01f;
    f_wavefitalignpos[1] = 1.0f;      // recording window from 100
    f_wavefitconcalignpos[1] = 1.0f;  // search around 100
    i_wavefitnumalignpts[1] = 20;
    i_alignrange = 1;
    std::vector<float> model(400, 0.0f), data(400, 0.0f);
    for (int i = 0; i < 400; ++i) model[i] = static_cast<float>(std::sin(i / 7.0));
    for (int i = 0; i + 7 < 400; ++i) data[i] = model[i + 7];  // the model runs 7 samples late
    EXPECT_EQ(valign(data.data(), model.data(), 1, 1.0f), 107);
    std::vector<float> flat(400, 1.0f);
    EXPECT_EQ(valign(flat.data(), flat.data(), 1, 1.0f), 80);  // all equal: the first offset
}

class RunTest : public WaveFitTest {
protected:
    void SetUp() override {
        WaveFitTest::SetUp();
        loadSlot(1, 600, [](double t) { return twoState(200.0, 100.0, t); });
        gridLink(1, 2, 400.0, 50.0);
        wave_numiterations = 30;
    }
};

int passes = 0;
void stopAfterFivePasses() {
    if (++passes == 5) ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 1);
}

// A stopped fit has fitted nothing: the model keeps the rates it had.
TEST_F(RunTest, StopEndsTheFitWithResultThreeAndTheModelAsItWas) {
    passes = 0;
    setWaveFitEventHook(stopAfterFivePasses);
    runRateFit();
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(inumrestart, 3);  // no run after the stopped one
    EXPECT_EQ(K1on, 400.0);
    EXPECT_EQ(K1off, 50.0);
}

TEST_F(RunTest, RestartsMakeOneRunEachAndAtLeastOne) {
    for (const auto& [restarts, runs] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{3, 3}}) {
        wave_numrestarts = restarts;
        runRateFit();
        EXPECT_EQ(inumrestart - 2, runs) << restarts;
    }
}

TEST_F(RunTest, OneEvaluationShowsItsScorePerComparedPoint) {
    showSettings();
    ui::test::queueNo();  // normalise
    ui::test::queueNo();  // export
    ui::test::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
    int status = 0, evaluations = 0;
    double ssq = 0.0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
    ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, ssq);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(i_wavefitnumplotpts[1], 400);
    // the one evaluation's score, per compared point
    const double squares = [] {
        double s = 0.0;
        for (int i = 0; i < 400; ++i) s += static_cast<double>(fp_fitarray[1][3][i]);
        return s;
    }();
    EXPECT_DOUBLE_EQ(ssq, squares / 400.0);
    EXPECT_GT(ssq, 0.0);
    EXPECT_EQ(K1on, 400.0);  // the model is not moved
    EXPECT_EQ(WAVEFORMFITTING, 0);
}

// The answers of a fit started with the fitting log written to `log`.
void answerLoggedFit(const std::string& log) {
    ui::test::queueNo();   // normalise
    ui::test::queueYes();  // log: yes
    ui::test::queueFile(log, true);
    ui::test::queueNo();
    ui::test::queueNo();
}

TEST_F(RunTest, FittingLogGetsOneBlockPerFit) {
    ivale::testing::TempFolder dir;
    const std::string log = dir.path("fit.log");
    wave_numrestarts = 1;
    showSettings();
    answerLoggedFit(log);
    ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
    const std::string text = ivale::testing::readText(log);
    EXPECT_EQ(text.rfind("\nSTARTING NEW FIT using: ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("REST OF VERTEX FUNCS -- IN FIRST VERTEX\n"), std::string::npos);
    EXPECT_NE(text.find("DONE k's= "), std::string::npos);
    // The run's closing line counts as the Evaluations box does.
    int evaluations = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
    EXPECT_NE(text.find("in run 1 of 1 (" + std::to_string(evaluations) + " in the fit) normresids="),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Result Code = "), std::string::npos);
    EXPECT_EQ(logdatafile, nullptr);
}

// A fit whose log block cannot be written whole (the disk fills during the
// fit) leaves the log byte for byte as it was before the fit (no log at all
// when there was none) and says so, naming the log and the system's reason:
// for a disk that fills and for the file-size limit.
TEST_F(RunTest, FittingLogThatCannotBeWrittenWholeIsCutBack) {
    // An earlier block that leaves less room in its last disk block than a
    // fit's block takes, so that the disk is full for the new block.
    std::string before = "\nSTARTING NEW FIT using: earlier.mod\n";
    for (int i = 0; i < 266; ++i) before += "vertex 1.0 2.0\n";
    before += "Result Code = 0\n";
    for (const bool fullDisk : {true, false})
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(fullDisk ? "full disk" : "file-size limit") +
                         (existed ? ", old log" : ", no log"));
            ivale::testing::TempFolder dir;
            // Room for the heading of the new block, not for the whole block.
            const rlim_t room = (existed ? before.size() : 0) + 200;
            std::unique_ptr<ivale::testing::FullDisk> disk;
            if (fullDisk) disk = std::make_unique<ivale::testing::FullDisk>(dir.path("disk"), room);
            const std::string log = fullDisk ? dir.path("disk/fit.log") : dir.path("fit.log");
            if (existed) std::ofstream(log, std::ios::binary) << before;
            const bool memory = disk && std::string(disk->kind()) == "memory file system";
            wave_numrestarts = 4;   // a block longer than the stream holds, so that it fails part way
            showSettings();
            ui::test::clearAnswers();
            PRINTLOG = 0;   // asked for again, as in a fit of its own
            ui::setCtrlVal(panelHandleFitData, FITDATA_LOG, 0);
            answerLoggedFit(log);
            ui::test::clearPopups();
            {
                std::unique_ptr<ivale::testing::FileSizeLimit> limit;
                if (disk)
                    disk->fill();
                else
                    limit = std::make_unique<ivale::testing::FileSizeLimit>(room);
                ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
            }
            if (disk) disk->release();
            if (existed) {
                const std::string after = ivale::testing::readText(log);
                EXPECT_TRUE(after == before) << after.size() << " bytes: " << after.substr(0, 60);
            } else {
                EXPECT_FALSE(std::filesystem::exists(log));
            }
            EXPECT_EQ(ui::test::lastPopup().title, "! File error") << ui::test::lastPopup().text;
            EXPECT_NE(ui::test::lastPopup().text.find(log), std::string::npos) << ui::test::lastPopup().text;
            EXPECT_NE(ui::test::lastPopup().text.find(std::strerror(memory ? ENOSPC : EFBIG)), std::string::npos)
                << ui::test::lastPopup().text;
            EXPECT_EQ(logdatafile, nullptr);
        }
}

}  // namespace
}  // namespace ivale::wavefittest

namespace ivale::wavefittest {
namespace {

void pressStartAgain() {
    static bool pressed = false;
    if (!pressed) {
        pressed = true;
        ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
    }
}

TEST_F(RunTest, StartPressedDuringAFitStartsNoSecondFit) {
    wave_numrestarts = 1;
    setWaveFitEventHook(pressStartAgain);
    runRateFit();
    int saveQuestions = 0;
    for (const auto& p : ui::test::popups()) saveQuestions += p.text == "Save parameter file?";
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(inumrestart, 3);
}

TEST_F(RunTest, SimulationCoversTheWholeAlignmentSearch) {
    // slot 4: the length formula takes half the alignment window only
    FxnClearWaveforms();
    loadSlot(1, 600, [](double t) { return twoState(200.0, 100.0, t); });
    loadSlot(4, 2000, [](double t) { return twoState(200.0, 100.0, t); });
    i_numcurves_to_fit[1] = 0;
    setWindows(5.0f, 100, 400);  // t_c = 100 samples, m = 400
    WAVEFORMALIGN = 1;
    i_alignrange = 1;
    i_numcurves = 1;
    wave_func(FreeRates{}, {});
    EXPECT_EQ(ul_length, 901);  // offsets up to 899 plus the 100 fitted samples
}

}  // namespace
}  // namespace ivale::wavefittest
