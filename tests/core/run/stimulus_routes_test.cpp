// Every route into the stimulus protocol, taken in random orders (a few fixed
// seeds): after each step the run, the Q panel and the stimulus panel (mode
// ring, file boxes, graph) describe the one protocol in place, and the names
// shown are the files held. Started from the published AChR-CH82 model with
// its response and stimulus in slot 1 of the waveform fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/stimulus_panel.h"
#include "shared/parameter_commands.h"
#include "tests/core/run/protocol_agreement.h"
#include "tests/core/run/ch82_start.h"
#include "wavefit/wavefit_settings.h"

namespace ivale {
namespace {

namespace uit = ui::test;

// Any nonzero dimmed attribute counts as dimmed, so a route skips a control that a user could not
// press.
bool dimmed(int control) {
    int d = 0;
    ui::getCtrlAttribute(panelHandleStim, control, ui::ATTR_DIMMED, d);
    return d != 0;
}

// Each seed starts from the published CH82 model. SetUp writes the files that the routes read,
// sets the builder amplitudes and short fits, saves the parameters, runs once, and loads that run
// into slot one.
class StimulusRoutes : public Ch82Start {
protected:
    void SetUp() override {
        Ch82Start::SetUp();
        // The two step files differ in every argument, so loading one or the other changes what
        // the protocol holds.
        writeStepFile(path("a.stm"), 0.01f, 8001, 500, 1500, 1e-4f);
        writeStepFile(path("b.stm"), 0.02f, 3001, 100, 400, 1e-4f);
        {
            // The first line is the interval. It is followed by 1000 values, 1e-4 at indices 100
            // to 399 (300 points) and 0 elsewhere.
            std::ofstream out(path("c.asc"));
            out << "0.01\n";
            for (int i = 0; i < 1000; ++i) out << (i >= 100 && i < 400 ? 1e-4 : 0.0) << "\n";
        }
        {
            // Interval 0.02, then 3000 values that cycle through 0, 0.5, ... 3.0 (i % 7 times
            // 0.5). The "data read at 0.02 ms" route reads this file.
            std::ofstream out(path("trace.txt"));
            out << 0.02 << "\n";
            for (int i = 0; i < 3000; ++i) out << (i % 7) * 0.5 << "\n";
        }
        // The script route reads this list, which names a.stm.
        std::ofstream(path("list.ms")) << "MULTISTIM\n1 1\na.stm\n";
        // Builders of concentrations the model's rates follow without
        // stiffening the integration.
        ui::setCtrlVal(panelHandleStim, STIM_MANAMP, 2e-5f);
        ui::setCtrlVal(panelHandleStim, STIM_EXPAMP1, 2e-5f);
        ui::setCtrlVal(panelHandleStim, STIM_EXPAMP2, 1e-5f);
        ui::setCtrlVal(panelHandleStim, STIM_EXPOFFSET, 0.0f);
        shortenFits();
        // ASSERT_TRUE returns from SetUp if the save fails. The "File > Read Parameters" route
        // reads this file back.
        ASSERT_TRUE(saveParameterFileAs(path("ch82.mod")));
        // One run gives a response for loadSlotOne to put into slot one of the waveform fit.
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        loadSlotOne();
        // Popups from the setup are cleared so that none of them counts against the first step.
        uit::clearPopups();
    }
    void loadSlotOne() {
        loadRunIntoSlotOne();
        // The fit settings are set again after each load into slot one.
        shortenFits();
    }
    // Fits that end at once, over the first 5 ms of the response: what they
    // find does not matter here.
    static void shortenFits() {
        ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 3);
        ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 1);
        // 500 points at the 0.01 ms interval are the 5 ms named above.
        ui::setCtrlVal(panelHandleFitData, FITDATA_FITPTS, 500);
        GetWaveFitValues();
    }

    // One route: what a user does, with a random choice where it has one.
    struct Route {
        // The name that goes into the trail of steps printed with a failure.
        const char* what;
        // Every random choice is drawn from the generator passed in, so the seed fixes the whole
        // sequence of routes and choices.
        std::function<void(std::mt19937&)> take;
    };

    std::vector<Route> routes() {
        // Uniform over 0 to n - 1; n must be at least 1.
        auto pick = [](std::mt19937& g, int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); };
        // Queues Yes or No with equal chance, for the next question the program asks.
        auto yesOrNo = [pick](std::mt19937& g) { pick(g, 2) ? uit::queueYes() : uit::queueNo(); };
        // The stimulus panel's controls: the panel opened first when it is
        // not shown; a dimmed control is not pressed (a user cannot).
        auto openStimulusPanel = [] {
            // The panel is opened first, so that the dimmed check and the value act on a panel
            // that is shown.
            if (!protocoltest::panelShown(panelHandleStim))
                uit::fireEvent(panelHandle, MAIN_STIMBUTTON, ui::EVENT_COMMIT);
        };
        auto stimulusButton = [openStimulusPanel](int control) {
            openStimulusPanel();
            if (!dimmed(control)) uit::fireEvent(panelHandleStim, control, ui::EVENT_COMMIT);
        };
        auto stimulusValue = [openStimulusPanel](int control, double value) {
            openStimulusPanel();
            if (!dimmed(control)) uit::userSetValue(panelHandleStim, control, value);
        };
        auto menu = [](int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); };
        return {
            {"mode ring", [=](std::mt19937& g) {
                 // All six modes are tried. Modes from STIM_MODE_FILE up ask for a file, so either
                 // a.stm or a cancel is queued before the value is set.
                 const int mode = pick(g, 6);
                 if (mode >= STIM_MODE_FILE) pick(g, 2) ? uit::queueFile(path("a.stm")) : uit::queueCancel();
                 stimulusValue(STIM_STIMMODE, mode);
             }},
            {"automatic step times", [=](std::mt19937& g) {
                 // Start is 1 to 10 and stop is 20 to 49, so the stop always falls after the
                 // start.
                 stimulusValue(STIM_AUTOSTART, 1.0 + pick(g, 10));
                 stimulusValue(STIM_AUTOSTOP, 20.0 + pick(g, 30));
             }},
            {"automatic amplitude", [=](std::mt19937& g) { stimulusValue(STIM_AUTOAMP, 1e-5 * (1 + pick(g, 20))); }},
            {"automatic step on the voltage or drug 1",
             [=](std::mt19937& g) { stimulusValue(STIM_AUTODRUGVOLT, pick(g, 2)); }},
            {"automatic filter", [=](std::mt19937& g) { stimulusValue(STIM_AUTOFILT, pick(g, 2)); }},
            {"filter cut-off", [=](std::mt19937& g) { stimulusValue(STIM_LPFC, 0.5 + 0.5 * pick(g, 4)); }},
            {"profile shown", [=](std::mt19937& g) { stimulusValue(STIM_PROFILE, pick(g, 3)); }},
            {"step builder", [=](std::mt19937&) { stimulusButton(STIM_CREATESTIM); }},
            {"exponential step builder", [=](std::mt19937&) { stimulusButton(STIM_CREATEEXPSTIM); }},
            {"exponential builder", [=](std::mt19937&) { stimulusButton(STIM_CREATEEXP); }},
            {"train builder", [=](std::mt19937&) { stimulusButton(STIM_CREATETRAIN); }},
            {"erase", [=](std::mt19937&) { stimulusButton(STIM_ERASE); }},
            {"filter", [=](std::mt19937&) { stimulusButton(STIM_FILTER); }},
            {"load on the stimulus panel", [=](std::mt19937& g) {
                 // Answers are queued in the order the load asks for them: the file, then the
                 // interval question, then the length question.
                 uit::queueFile(path(pick(g, 2) ? "a.stm" : "b.stm"));
                 yesOrNo(g);   // the file's interval
                 yesOrNo(g);   // its length
                 stimulusButton(STIM_LOAD);
             }},
            {"import on the stimulus panel", [=](std::mt19937& g) {
                 uit::queueFile(path("c.asc"));
                 yesOrNo(g);   // its length
                 stimulusButton(STIM_IMPORT);
             }},
            {"save on the stimulus panel", [=](std::mt19937& g) {
                 // The count is one more than the run's length.
                 ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, ul_length + 1);
                 // The names saved0 to saved2 make later saves overwrite one of three files.
                 uit::queueFile(path("saved" + std::to_string(pick(g, 3)) + ".stm"));
                 stimulusButton(STIM_SAVE);
             }},
            {"File > Read Stimulus", [=](std::mt19937& g) {
                 uit::queueFile(path(pick(g, 2) ? "a.stm" : "b.stm"));
                 yesOrNo(g);
                 yesOrNo(g);
                 menu(MAINMENU_FILE_OPENSTIM);
             }},
            {"script", [=](std::mt19937&) {
                 uit::queueFile(path("list.ms"));
                 uit::fireEvent(panelHandle, MAIN_SCRIPT, ui::EVENT_COMMIT);
             }},
            {"File > Read Parameters", [=](std::mt19937&) {
                 // Reads back the model saved in SetUp.
                 uit::queueFile(path("ch82.mod"));
                 uit::queueYes();   // let the model in place go
                 menu(MAINMENU_FILE_OPENPARAMS);
             }},
            {"published model", [=](std::mt19937&) {
                 choosePublishedModel(CH82);
                 // The choice of model is followed by short fits, as after a load.
                 shortenFits();
             }},
            {"data read at 0.02 ms", [=](std::mt19937&) {
                 uit::queueFile(path("trace.txt"));
                 // Both of the read's questions are answered Yes.
                 uit::queueYes();
                 uit::queueYes();
                 menu(MAINMENU_FILE_READDATA);
             }},
            {"typed interval", [=](std::mt19937& g) {
                 // Only the two intervals the files use, 0.01 and 0.02.
                 uit::userSetValue(panelHandle, MAIN_ADINTERVAL, pick(g, 2) ? 0.01 : 0.02);
             }},
            {"typed length", [=](std::mt19937& g) {
                 yesOrNo(g);   // extend the voltage?
                 // Lengths from 3000 to 8000 in steps of 1000.
                 uit::userSetValue(panelHandle, MAIN_NUMPOINTS, 3000 + 1000 * pick(g, 6));
             }},
            {"holding potential", [=](std::mt19937& g) {
                 yesOrNo(g);   // replace the voltage?
                 // Holding potentials of 0, -20, -40 or -60.
                 uit::userSetValue(panelHandle, MAIN_VHOLD, -20.0 * pick(g, 4));
             }},
            {"open the stimulus panel",
             [=](std::mt19937&) { uit::fireEvent(panelHandle, MAIN_STIMBUTTON, ui::EVENT_COMMIT); }},
            {"close the stimulus panel", [=](std::mt19937&) {
                 // The panel is closed only when it is shown, so this route does nothing
                 // otherwise.
                 if (protocoltest::panelShown(panelHandleStim))
                     uit::fireEvent(panelHandleStim, STIM_CLOSE, ui::EVENT_COMMIT);
             }},
            {"Q panel", [=](std::mt19937& g) {
                 // When the Q panel is hidden, this press opens it and the step ends there.
                 if (!protocoltest::panelShown(panelHandleQ)) {
                     uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
                     return;
                 }
                 // One time in three the panel is closed. Otherwise a time from 1 to 40 is typed
                 // and the matrix recalculated.
                 if (pick(g, 3) == 0) {
                     uit::fireEvent(panelHandleQ, QMATRIX_CLOSE, ui::EVENT_COMMIT);
                     return;
                 }
                 uit::userSetValue(panelHandleQ, QMATRIX_TIME, double(1 + pick(g, 40)));
                 uit::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
             }},
            {"run", [=](std::mt19937&) { uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT); }},
            {"fit: Run once", [=](std::mt19937&) {
                 uit::queueNo();    // normalise? (no: fitted as they are)
                 uit::queueNo();    // export?
                 uit::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
             }},
            {"fit: Fit rates", [=](std::mt19937&) {
                 // Four No answers are queued through pointers to queueNo, one for each question.
                 for (auto answer : {&uit::queueNo, &uit::queueNo, &uit::queueNo, &uit::queueNo})
                     answer();   // normalise? log? save? export?
                 uit::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
             }},
            {"fit: Run profile once", [=](std::mt19937&) {
                 uit::queueNo();    // normalise? (no: fitted as they are)
                 uit::fireEvent(panelHandleFitData, FITDATA_STIMONE, ui::EVENT_COMMIT);
             }},
            {"fit: Fit profile", [=](std::mt19937&) {
                 for (auto answer : {&uit::queueNo, &uit::queueNo, &uit::queueNo, &uit::queueNo})
                     answer();   // normalise? log? save? export?
                 uit::fireEvent(panelHandleFitData, FITDATA_STIMFIT, ui::EVENT_COMMIT);
             }},
        };
    }
};

TEST_F(StimulusRoutes, EveryRouteInAnyOrderLeavesOneProtocol) {
    // The routes are built once. They use only the fixture's members, so they stay valid across
    // the per-seed SetUp and TearDown.
    const std::vector<Route> all = routes();
    // Five fixed seeds keep the random orders the same on every run of the test.
    for (const unsigned seed : {11u, 29u, 47u, 83u, 101u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // gtest has already called SetUp once before the body and calls TearDown once after it.
        // The calls here start each seed from a fresh CH82 state.
        SetUp();
        std::mt19937 g(seed);
        std::vector<std::string> taken;
        // Steps stop at the first failure, so the trail printed is the one that failed.
        for (int step = 0; step < 60 && !HasFailure(); ++step) {
            // The route is chosen with the same generator the routes draw from.
            const Route& route = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(g)];
            taken.push_back(route.what);
            route.take(g);
            // Answers a route queued but did not use, as when its control was dimmed, are dropped
            // so that they cannot answer a later step's question.
            uit::clearAnswers();
            std::string steps;
            for (const std::string& s : taken) steps += "\n  " + s;
            // After every step, the run, the Q panel and the stimulus panel are checked against
            // the one protocol. The message lists every step taken so far.
            protocoltest::expectOneProtocol("after the steps:" + steps);
        }
        TearDown();
    }
}

}  // namespace
}  // namespace ivale
