// The stimulus panel driven headless: automatic mode, mode fall-backs, the
// builder buttons, import, and the erase command.
#include <gtest/gtest.h>

#include <fstream>

#include "shared/shared_state.h"
#include "core/stimulus_panel.h"
#include "tests/core/run/run_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// Each test starts from a record of 10240 samples at 0.01 ms, which is 102.4 ms, with a holding
// voltage of 0 and no stimulus profile marked as loaded, so the tests can read sample positions as
// times: sample 100 is 1 ms and sample 9900 is 99 ms.
class StimulusPanel : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        ul_length = 10240;
        adinterval = 0.01f;
        f_voltage = 0.0f;
        SetModValues();
        STIMULUS_PROFILE_LOADED = 0;
    }
    static int dimmed(int control) {
        // Starts at -1, so if the attribute call leaves d unwritten the result matches neither 0
        // nor 1 and every dimmed check fails.
        int d = -1;
        ui::getCtrlAttribute(panelHandleStim, control, ui::ATTR_DIMMED, d);
        return d;
    }
    // The mode in place (as a parameter file leaves it), shown on its ring.
    static void setMode(int mode) {
        STIM_MODE = mode;
        ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, mode);
    }
};

TEST_F(StimulusPanel, AutomaticModeWithStartValues) {
    // Dirty the whole block first: the automatic step rewrites all of it.
    std::fill(fp_stim[0], fp_stim[0] + MAXDATAPTS, 0.3f);
    std::fill(fp_stim[1], fp_stim[1] + MAXDATAPTS, 0.3f);
    // setMode alone rebuilds nothing; the simulated user commit on the ring is what runs the mode
    // change that rewrites the block.
    setMode(1);
    ui::test::userSetValue(panelHandleStim, STIM_STIMMODE, 1);   // ChangeStimMode
    EXPECT_EQ(STIM_MODE, 1);
    // Profile 0 is the voltage: with f_voltage at 0 the automatic step leaves it at 0 from the
    // first sample to MAXDATAPTS - 1.
    EXPECT_EQ(fp_stim[0][0], 0.0f);
    EXPECT_EQ(fp_stim[0][MAXDATAPTS - 1], 0.0f);
    EXPECT_EQ(fp_stim[1][99], 0.0f);
    // The default step of 0.005 runs from 1 ms to 99 ms, which is samples 100 to 9899 at 0.01 ms.
    EXPECT_EQ(fp_stim[1][100], 0.005f);
    EXPECT_EQ(fp_stim[1][9899], 0.005f);
    EXPECT_EQ(fp_stim[1][9900], 0.0f);
    EXPECT_EQ(fp_stim[1][MAXDATAPTS - 1], 0.0f);
    EXPECT_EQ(STIMULUS_PRESENT, 1);
    EXPECT_EQ(dimmed(STIM_AUTOAMP), 0);
    EXPECT_EQ(dimmed(STIM_MANAMP), 1);
    EXPECT_EQ(dimmed(STIM_CREATESTIM), 1);
    std::string text;
    ui::getCtrlVal(panelHandleStim, STIM_RECORDTIME, text);
    // 10240 samples at 0.01 ms give 102.4 ms, shown in %.3e form.
    EXPECT_EQ(text, "1.024e+02ms");
}

TEST_F(StimulusPanel, AutomaticStepOnTheVoltageWithAWindowBeforeTheRecord) {
    setMode(1);
    ui::setCtrlVal(panelHandle, MAIN_VHOLD, -70.0f);
    ui::setCtrlVal(panelHandleStim, STIM_AUTODRUGVOLT, 1);
    // A start of -5 ms lies before the record, so the step begins at sample 0; the stop of 1 ms
    // ends it at sample 100.
    ui::setCtrlVal(panelHandleStim, STIM_AUTOSTART, -5.0f);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOSTOP, 1.0f);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOAMP, 0.05f);
    fp_stim[1][5] = 0.25f;   // the step drives the voltage: drug 1 holds no step
    fp_stim[2][5] = 0.25f;   // and the other drugs are left alone
    SetupStimulusModel();
    // The holding voltage of -70 mV becomes -0.07 in the block, and the 0.05 step is added to it.
    EXPECT_FLOAT_EQ(fp_stim[0][0], -0.07f + 0.05f);
    EXPECT_FLOAT_EQ(fp_stim[0][99], -0.07f + 0.05f);
    EXPECT_FLOAT_EQ(fp_stim[0][100], -0.07f);
    EXPECT_EQ(fp_stim[1][5], 0.0f);
    EXPECT_EQ(fp_stim[2][5], 0.25f);
    fp_stim[2][5] = 0.0f;
    // Puts the boxes back to a 1 to 99 ms step of 0.005 on the drug, which later tests such as the
    // file-mode fall-back expect at sample 100.
    ui::setCtrlVal(panelHandleStim, STIM_AUTODRUGVOLT, 0);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOSTART, 1.0f);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOSTOP, 99.0f);
    ui::setCtrlVal(panelHandleStim, STIM_AUTOAMP, 0.005f);
    ui::setCtrlVal(panelHandle, MAIN_VHOLD, 0.0f);
}

TEST_F(StimulusPanel, FileModeWithoutAFileFallsBackToAutomatic) {
    setMode(4);
    // Cancels the file dialog that mode 4 opens, leaving no file to read.
    ui::test::queueCancel();
    SetupStimulusModel();
    EXPECT_EQ(ui::test::popups().front().title, "Read Stimulus Profile");
    EXPECT_EQ(STIM_MODE, 1);
    int ring = 0;
    ui::getCtrlVal(panelHandleStim, STIM_STIMMODE, ring);
    EXPECT_EQ(ring, 1);
    EXPECT_EQ(fp_stim[1][100], 0.005f);
}

TEST_F(StimulusPanel, FileModeReadsTheChosenFile) {
    // A file of the current interval and length holding a ramp on drug 2.
    const std::string file = path("ramp.stm");
    {
        std::ofstream out(file, std::ios::binary);
        const float interval = 0.01f;
        // One sample more than ul_length, the same n + 1 that the run tests write for a file of
        // the current length.
        const std::int32_t n = 10241;
        // File layout: a float interval, an int32 count n, then seven profiles of n floats each,
        // profile 0 first.
        out.write(reinterpret_cast<const char*>(&interval), 4);
        out.write(reinterpret_cast<const char*>(&n), 4);
        for (int p = 0; p < 7; ++p)
            for (int i = 0; i < n; ++i) {
                const float v = p == 2 ? i * 1e-6f : 0.0f;
                out.write(reinterpret_cast<const char*>(&v), 4);
            }
    }
    setMode(4);
    ui::test::queueFile(file);
    SetupStimulusModel();
    EXPECT_EQ(STIM_MODE, 4);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 1);
    // On the ramp of i * 1e-6, sample 1000 holds 1e-3.
    EXPECT_FLOAT_EQ(fp_stim[2][1000], 1000e-6f);
    EXPECT_EQ(dimmed(STIM_CREATESTIM), 1);
    // Loaded: the next set-up asks nothing.
    ui::test::clearPopups();
    // STIMULUS_PROFILE_LOADED is now 1, so the set-up keeps the block and shows no file dialog.
    SetupStimulusModel();
    EXPECT_TRUE(ui::test::popups().empty());
}

// Mode 5 (a parameter file's) is not available: after the message it takes
// a file's protocol as mode 4 does, here none (cancelled): the automatic one.
TEST_F(StimulusPanel, UnavailableModeSaysSoAndTakesAFileProtocol) {
    setMode(5);
    ui::test::queueCancel();
    SetupStimulusModel();
    ASSERT_GE(popupsTitled("!"), 1);
    EXPECT_EQ(popupsTitled("Read Stimulus Profile"), 1);
    EXPECT_EQ(STIM_MODE, 1);
}

TEST_F(StimulusPanel, CancelledImportChangesNeitherModeNorFlags) {
    setMode(2);
    SetupStimulusModel();
    // Cleared after the set-up, so any 1 found later can only come from the import.
    STIMULUS_PROFILE_LOADED = 0;
    ui::test::queueCancel();
    fireEvent(panelHandleStim, STIM_IMPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(STIM_MODE, 2);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 0);
    // An unreadable file neither.
    ui::test::queueFile(path("absent.asc"));
    fireEvent(panelHandleStim, STIM_IMPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(STIM_MODE, 2);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 0);
}

TEST_F(StimulusPanel, SuccessfulImportMakesAFileProtocol) {
    setMode(2);
    SetupStimulusModel();
    const std::string file = path("profile.asc");
    // One-column form: the interval first, then one value per sample, so 0.25 becomes sample 1.
    std::ofstream(file) << "0.01\n0.5\n0.25\n0.125\n";
    // The ring and current_stim are both set to profile 3 here and both put back to 1 at the end,
    // so later tests edit drug 1.
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 3);
    current_stim = 3;
    ui::test::queueFile(file);
    fireEvent(panelHandleStim, STIM_IMPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(STIM_MODE, 4);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 1);
    EXPECT_EQ(fp_stim[3][1], 0.25f);
    std::string shown;
    ui::getCtrlVal(panelHandleStim, STIM_STIMFILE, shown);
    EXPECT_EQ(shown, file);
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 1);
    current_stim = 1;
}

TEST_F(StimulusPanel, StepButtonAddsToTheEditedProfileAndEraseClearsIt) {
    setMode(2);
    SetupStimulusModel();
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 4);
    // A start of -1 ms before the record clips to sample 0, and the stop of 0.05 ms at 0.01 ms
    // ends the step at sample 5.
    ui::setCtrlVal(panelHandleStim, STIM_MANSTART, -1.0f);   // before the record
    ui::setCtrlVal(panelHandleStim, STIM_MANSTOP, 0.05f);
    ui::setCtrlVal(panelHandleStim, STIM_MANAMP, 2.0f);
    std::fill(fp_stim[4], fp_stim[4] + MAXDATAPTS, 0.0f);
    fireEvent(panelHandleStim, STIM_CREATESTIM, ui::EVENT_COMMIT);
    // The second press adds to the first rather than replacing it, so samples 0 to 4 hold 2 + 2 =
    // 4.
    fireEvent(panelHandleStim, STIM_CREATESTIM, ui::EVENT_COMMIT);
    EXPECT_EQ(fp_stim[4][0], 4.0f);
    EXPECT_EQ(fp_stim[4][4], 4.0f);
    EXPECT_EQ(fp_stim[4][5], 0.0f);
    // Steps built with the buttons do not count as a loaded profile.
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 0);
    // The graph shows the edited profile.
    std::vector<double> x, y;
    int plots = 0;
    ui::getNumGraphPlots(panelHandleStim, STIM_GRAPH, plots);
    EXPECT_EQ(plots, 1);
    fireEvent(panelHandleStim, STIM_ERASE, ui::EVENT_COMMIT);
    EXPECT_EQ(fp_stim[4][0], 0.0f);
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 1);
    ui::setCtrlVal(panelHandleStim, STIM_MANSTART, 1.0f);
    ui::setCtrlVal(panelHandleStim, STIM_MANSTOP, 99.0f);
    ui::setCtrlVal(panelHandleStim, STIM_MANAMP, 0.005f);
}

TEST_F(StimulusPanel, TrainWithZeroIntervalIsRefused) {
    setMode(2);
    SetupStimulusModel();
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 5);
    std::fill(fp_stim[5], fp_stim[5] + MAXDATAPTS, 0.0f);
    // A train interval of 0 gets an error popup and writes nothing, so profile 5 stays at zero
    // across the record.
    ui::setCtrlVal(panelHandleStim, STIM_TRAININTERVAL, 0.0f);
    ui::setCtrlVal(panelHandleStim, STIM_TRAINSTEPS, 3);
    fireEvent(panelHandleStim, STIM_CREATETRAIN, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("! Error"), 1);
    EXPECT_EQ(*std::max_element(fp_stim[5], fp_stim[5] + ul_length), 0.0f);
    ui::setCtrlVal(panelHandleStim, STIM_TRAININTERVAL, 1.0f);
    ui::setCtrlVal(panelHandleStim, STIM_TRAINSTEPS, 1);
    ui::setCtrlVal(panelHandleStim, STIM_PROFILE, 1);
}

TEST_F(StimulusPanel, ExponentialStepPastTheEndWarns) {
    setMode(2);
    SetupStimulusModel();
    // 500 ms lies past the 102.4 ms record, which makes the exponential builder warn once.
    ui::setCtrlVal(panelHandleStim, STIM_MANSTOP, 500.0f);   // record is 102.4 ms
    fireEvent(panelHandleStim, STIM_CREATEEXPSTIM, ui::EVENT_COMMIT);
    ASSERT_EQ(popupsTitled("!"), 1);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Stop position is past end of arra; increase number of simulated points.");
    ui::setCtrlVal(panelHandleStim, STIM_MANSTOP, 99.0f);
}

TEST_F(StimulusPanel, RightClickShowsHelp) {
    // A right click on a control opens its help text instead of running its command, on both the
    // stimulus panel and the main panel.
    fireEvent(panelHandleStim, STIM_CREATETRAIN, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().title, "? Help");
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Executes model defined by rate constants shown above\nand parameters shown to left "
              "of the screen");
}

}  // namespace
}  // namespace ivale
