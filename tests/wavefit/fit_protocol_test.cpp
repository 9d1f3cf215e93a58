// A waveform fit runs on a working stimulus of its own: the protocol in place
// (its mode, its samples, its file) is the user's before and after Run once,
// Fit rates (finished, stopped, or with every trial failing), Run profile
// once and the profile fit, and
// a parameter file saved at the end of a fit runs the same stimulus when it
// is read again. Started as a user does: the published AChR-CH82 model
// (automatic step 2 to 22 ms), its response and its stimulus in slot 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/run/protocol_agreement.h"
#include "tests/core/run/ch82_start.h"
#include "fitlimits/fit_limit_tables.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {
namespace {

namespace uit = ui::test;
using protocoltest::expectOneProtocol;

// The protocol in place as a user sees and runs it.
struct Protocol {
    int mode = 0;
    std::string file;
    std::vector<std::vector<float>> samples;   // every profile, as far as a fit could write
    static Protocol take() {
        Protocol p;
        p.mode = STIM_MODE;
        p.file = stimulusfilename;
        for (const float* row : fp_stim) p.samples.emplace_back(row, row + SLOT_SAMPLES);
        return p;
    }
};

int stopAfter = 0;
void stopTheFit() {
    if (--stopAfter == 0) ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 1);
}

struct Command;

class FitProtocol : public Ch82Start {
protected:
    void expectProtocolKept(const Command& c);
    void SetUp() override {
        Ch82Start::SetUp();
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        ASSERT_EQ(DATAPRESENT, 1);
        loadRunIntoSlotOne();
        // A short fit: what it finds does not matter here. The profile fit
        // starts from a drug-1 profile of 1e-4 M decaying in 5 ms.
        ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 4);
        ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 1);
        ui::setCtrlVal(panelHandleStim, STIM_EXPAMP1, 1e-4f);
        ui::setCtrlVal(panelHandleStim, STIM_EXPTAU1, 5.0f);
        uit::clearPopups();
    }
    void TearDown() override {
        setWaveFitEventHook(nullptr);
        Ch82Start::TearDown();
    }
    // A fit command with the answers of a user who does not normalise, keeps
    // no log and exports nothing; `save` a parameter file to save at the end
    // of a fit that `ends` (none when empty). The model's limits are in use:
    // no question about fitting without them.
    static void press(int button, bool ends = true, const std::string& save = "") {
        const bool fit = button == FITDATA_START || button == FITDATA_STIMFIT;
        uit::queueNo();    // normalise now? (no: fitted as they are)
        if (fit) uit::queueNo();   // log?
        if (fit && ends && !save.empty()) {
            uit::queueYes();
            uit::queueFile(save);
        } else if (fit && ends) {
            uit::queueNo();   // save the parameter file?
        }
        if (button != FITDATA_STIMONE && ends) uit::queueNo();   // export the fitted curves?
        uit::fireEvent(panelHandleFitData, button, ui::EVENT_COMMIT);
        EXPECT_EQ(uit::pendingAnswers(), 0) << "the command asked other questions";
        uit::clearAnswers();
    }
    static std::vector<float> runTrace() {
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        return {fp_output, fp_output + ul_length};
    }
};

// A command of the fitting panel: how it ends.
struct Command {
    const char* what;
    int button;
    int stopAfterEvents;   // 0: runs to its end
    bool everyTrialFails;  // the integrator refuses cooperative subunits in pA
};

// Item 1 and the stimulus panel during Run once: the command leaves the
// user's protocol in place, shown as it was on the open stimulus panel.
void FitProtocol::expectProtocolKept(const Command& c) {
    SCOPED_TRACE(c.what);
    SetUp();
    ASSERT_NE(WAVE_FITLIMITS, 0);
    ASSERT_NE(WAVE_FIXED, 0);
    uit::fireEvent(panelHandle, MAIN_STIMBUTTON, ui::EVENT_COMMIT);
    const Protocol before = Protocol::take();
    if (c.stopAfterEvents > 0) {
        stopAfter = c.stopAfterEvents;
        setWaveFitEventHook(stopTheFit);
    }
    if (c.everyTrialFails) {
        ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 1);
        i_pApS = 1;
    }
    press(c.button, c.stopAfterEvents == 0 && !c.everyTrialFails);
    setWaveFitEventHook(nullptr);
    ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 0);
    EXPECT_EQ(uit::popups().back().text.find("Nothing was fitted") != std::string::npos, c.everyTrialFails);
    EXPECT_GE(uit::popups().size(), 1u);   // the command ran (its questions were asked)
    EXPECT_EQ(WAVEFORMFITTING, 0);
    const Protocol after = Protocol::take();
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.file, before.file);
    EXPECT_TRUE(after.samples == before.samples) << "the fit's working stimulus took the protocol's place";
    expectOneProtocol(std::string("after ") + c.what);
    ui::hidePanel(panelHandleStim);
}

TEST_F(FitProtocol, RateFitCommandsLeaveTheUsersProtocol) {
    for (const Command& c : {Command{"Run once", FITDATA_ONESTEP, 0, false},
                             Command{"Fit rates", FITDATA_START, 0, false},
                             Command{"Fit rates stopped", FITDATA_START, 3, false},
                             Command{"Fit rates, every trial failing", FITDATA_START, 0, true}})
        expectProtocolKept(c);
}

TEST_F(FitProtocol, ProfileFitCommandsLeaveTheUsersProtocol) {
    for (const Command& c : {Command{"Run profile once", FITDATA_STIMONE, 0, false},
                             Command{"Fit profile", FITDATA_STIMFIT, 0, false}})
        expectProtocolKept(c);
}

// Item 1: the parameter file saved at the end of a fit, read again in a
// program whose stimulus block holds nothing (as after a start), runs the
// same stimulus and so the same response as the fitted model did.
TEST_F(FitProtocol, ParameterFileSavedAfterAFitRunsTheSameStimulus) {
    const std::string saved = path("fitted.mod");
    press(FITDATA_START, true, saved);
    ASSERT_TRUE(std::filesystem::exists(saved));
    const std::vector<float> fitted = runTrace();
    ASSERT_GT(*std::max_element(fitted.begin(), fitted.end()), 0.1f);

    // As a fresh start leaves it: no protocol in place.
    for (float* row : fp_stim) std::fill(row, row + MAXDATAPTS, 0.0f);
    STIM_MODE = STIM_MODE_NONE;
    STIMULUS_PROFILE_LOADED = 0;
    uit::queueFile(saved);
    uit::queueYes();   // let the model in place go
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENPARAMS);
    uit::clearAnswers();
    EXPECT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
    EXPECT_TRUE(runTrace() == fitted) << "the model read again runs another stimulus or length";
    expectOneProtocol("the fitted model read again");
}

}  // namespace
}  // namespace ivale
