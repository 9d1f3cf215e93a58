// The stimulus protocol after each way of changing it from the stimulus
// panel, the File menu and the main panel's settings: the run, the Q panel
// and the stimulus panel (mode ring, file boxes, graph) describe the one
// protocol in place, and the names shown are the files held. The model is
// the published AChR-CH82 scheme (automatic step of 1e-4 M on drug 1 from 2
// to 22 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/stimulus_panel.h"
#include "tests/core/run/protocol_agreement.h"
#include "tests/core/run/ch82_start.h"

namespace ivale {
namespace {

namespace uit = ui::test;
using protocoltest::expectOneProtocol;
using protocoltest::shown;

// A one-column stimulus file: the interval, then `n` values, `amplitude` at
// samples from .. to - 1.
void writeColumnFile(const std::string& path, float interval, int n, int from, int to, float amplitude) {
    std::ofstream out(path);
    out << interval << "\n";
    for (int i = 0; i < n; ++i) out << (i >= from && i < to ? amplitude : 0.0f) << "\n";
}

// Open probability at equilibrium the Q panel gives at a time in ms.
double equilibriumOpenAt(double ms) {
    SolveQ(0, qSampleOfTime(ms));
    double open = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s)
        if (monitoredstate[s]) open += q_probabilities[s];
    return open;
}

double peakOfRun() {
    uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    return *std::max_element(fp_output, fp_output + ul_length);
}

class StimulusProtocol : public Ch82Start {
protected:
    static void openStimulusPanel() { uit::fireEvent(panelHandle, MAIN_STIMBUTTON, ui::EVENT_COMMIT); }
    static void closeStimulusPanel() { uit::fireEvent(panelHandleStim, STIM_CLOSE, ui::EVENT_COMMIT); }
    static void chooseMode(int mode) { uit::userSetValue(panelHandleStim, STIM_STIMMODE, mode); }
    static void readStimulusFile(const std::string& file) {
        uit::queueFile(file);
        uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_OPENSTIM);
        uit::clearAnswers();
    }
    static std::vector<float> record(int profile) { return {fp_stim[profile], fp_stim[profile] + ul_length}; }
    static bool fileAsked() {
        for (const auto& p : uit::popups())
            if (p.kind == uit::PopupKind::FileSelect) return true;
        return false;
    }
};

// Item 2: a one-column profile imported over the automatic step is the
// whole drug-1 profile: nothing of the automatic step stays behind it.
TEST_F(StimulusProtocol, ImportedProfileIsTheWholeProfile) {
    openStimulusPanel();   // drug 1 edited
    const std::string file = path("pulse.asc");
    writeColumnFile(file, 0.01f, 1000, 100, 400, 1e-4f);   // 1 to 4 ms
    uit::queueFile(file);
    uit::queueNo();   // keep the record length
    uit::fireEvent(panelHandleStim, STIM_IMPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(STIM_MODE, STIM_MODE_FILE);
    EXPECT_EQ(std::string(stimulusfilename), file);
    const std::vector<float> drug = record(1);
    EXPECT_EQ(drug[399], 1e-4f);
    EXPECT_EQ(*std::max_element(drug.begin() + 400, drug.end()), 0.0f) << "the old step is still in the profile";
    EXPECT_LT(equilibriumOpenAt(12.0), 1e-3);   // no drug at 12 ms any more
    expectOneProtocol("after the import");
}

// Item 3: the automatic step moved to the voltage leaves no drug step
// behind: the Q panel and a run see no agonist.
TEST_F(StimulusProtocol, AutomaticStepOnTheVoltageHoldsNoDrug) {
    const double peakWithDrug = peakOfRun();
    ASSERT_GT(peakWithDrug, 0.5);
    openStimulusPanel();
    uit::userSetValue(panelHandleStim, STIM_AUTODRUGVOLT, 1);
    EXPECT_EQ(autodrugvolt, 1);
    const std::vector<float> drug = record(1);
    EXPECT_EQ(*std::max_element(drug.begin(), drug.end()), 0.0f);
    EXPECT_LT(equilibriumOpenAt(12.0), 1e-3);
    EXPECT_LT(peakOfRun(), 1e-3);
    expectOneProtocol("with the step on the voltage");
    uit::userSetValue(panelHandleStim, STIM_AUTODRUGVOLT, 0);
    EXPECT_NEAR(peakOfRun(), peakWithDrug, 1e-6);
}

// Item 4: a filtered automatic step stays filtered: after runs and the
// panel opened and closed again, with the automatic filter switch whatever
// profile the panel shows.
TEST_F(StimulusProtocol, FilteredAutomaticStepStaysFiltered) {
    const int edge = msToSamples(22.0) - 1;   // last sample of the step
    struct Case {
        const char* what;
        void (*filter)();
    } cases[] = {
        {"the filter button at 0.5 kHz",
         [] {
             ui::setCtrlVal(panelHandleStim, STIM_LPFC, 0.5f);
             uit::fireEvent(panelHandleStim, STIM_FILTER, ui::EVENT_COMMIT);
         }},
        {"the automatic filter at 0.5 kHz, the voltage shown",
         [] {
             ui::setCtrlVal(panelHandleStim, STIM_LPFC, 0.5f);
             uit::userSetValue(panelHandleStim, STIM_AUTOFILT, 1);
             uit::userSetValue(panelHandleStim, STIM_PROFILE, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        openStimulusPanel();
        c.filter();
        const std::vector<float> filtered = record(1);
        ASSERT_GT(filtered[edge], 0.0f);
        ASSERT_LT(filtered[edge], 0.9f * AutoStepAmplitude) << "the edge is not smoothed";
        peakOfRun();
        closeStimulusPanel();
        openStimulusPanel();
        closeStimulusPanel();
        peakOfRun();
        EXPECT_TRUE(record(1) == filtered) << "the step was built again unfiltered: " << fp_stim[1][edge];
        expectOneProtocol("filtered, the panel opened again");
        uit::userSetValue(panelHandleStim, STIM_AUTOFILT, 0);
        ui::hidePanel(panelHandleStim);
    }
}

// The automatic step is what the stimulus panel's boxes say when a run
// reads them, whether or not a box's own commit came first: the amplitude,
// the times, the filter's cut-off and its switch.
TEST_F(StimulusProtocol, AutomaticStepFollowsTheBoxesARunReads) {
    const int middle = msToSamples(12.0), edge = msToSamples(22.0) - 1;
    struct Case {
        const char* what;
        void (*set)();
        bool (*holds)(int middle, int edge);
    } cases[] = {
        {"a new amplitude", [] { ui::setCtrlVal(panelHandleStim, STIM_AUTOAMP, 2e-4f); },
         [](int m, int) { return fp_stim[1][m] == 2e-4f; }},
        {"a later end", [] { ui::setCtrlVal(panelHandleStim, STIM_AUTOSTOP, 30.0f); },
         [](int, int) { return fp_stim[1][msToSamples(29.0)] == AutoStepAmplitude; }},
        {"the filter switched on at 0.5 kHz",
         [] {
             ui::setCtrlVal(panelHandleStim, STIM_LPFC, 0.5f);
             ui::setCtrlVal(panelHandleStim, STIM_AUTOFILT, 1);
         },
         [](int, int e) { return fp_stim[1][e] > 0.0f && fp_stim[1][e] < 0.9f * AutoStepAmplitude; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        openStimulusPanel();
        peakOfRun();
        c.set();
        peakOfRun();
        EXPECT_TRUE(c.holds(middle, edge)) << "the run used the step built before: " << fp_stim[1][middle] << " "
                                           << fp_stim[1][edge];
        expectOneProtocol("after the run");
        ui::hidePanel(panelHandleStim);
    }
}

// Item 5: the mode ring. "Multi-sweep" says it is not there and changes
// nothing; "(none)" after a file is no stimulus and names no file; "From
// file" after "Manual" is the file's protocol again, named, or asks for a
// file once the block was changed.
TEST_F(StimulusProtocol, ModeRingPutsTheProtocolOfTheModeInPlace) {
    const std::string file = path("step.stm");
    writeStepFile(file, 0.01f, ul_length + 1, 500, 1500, 1e-4f);   // 5 to 15 ms

    SCOPED_TRACE("multi-sweep");
    openStimulusPanel();
    const std::vector<float> automatic = record(1);
    uit::queueCancel();   // a file asked for, if one were
    chooseMode(STIM_MODE_UNAVAILABLE);
    EXPECT_EQ(popupsTitled("!"), 1);
    EXPECT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
    closeStimulusPanel();
    openStimulusPanel();
    EXPECT_TRUE(record(1) == automatic);
    expectOneProtocol("after multi-sweep");

    SCOPED_TRACE("none after a file");
    readStimulusFile(file);
    ASSERT_EQ(STIM_MODE, STIM_MODE_FILE);
    chooseMode(STIM_MODE_NONE);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        const std::vector<float> samples = record(p);
        EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 0.0f) << p;
    }
    EXPECT_LT(peakOfRun(), 1e-3);
    expectOneProtocol("after (none)");

    SCOPED_TRACE("manual, then from file");
    readStimulusFile(file);
    const std::vector<float> fromFile = record(1);
    chooseMode(STIM_MODE_MANUAL);
    expectOneProtocol("the file's samples, manual");
    uit::clearPopups();
    chooseMode(STIM_MODE_FILE);
    EXPECT_FALSE(fileAsked()) << "the block still holds the file's protocol";
    EXPECT_EQ(STIM_MODE, STIM_MODE_FILE);
    EXPECT_EQ(shown<std::string>(panelHandleStim, STIM_STIMFILE), file);
    EXPECT_TRUE(record(1) == fromFile);
    expectOneProtocol("from file again");

    SCOPED_TRACE("manual, a step added, then from file cancelled and chosen");
    chooseMode(STIM_MODE_MANUAL);
    uit::fireEvent(panelHandleStim, STIM_CREATESTIM, ui::EVENT_COMMIT);
    const std::vector<float> built = record(1);
    ASSERT_FALSE(built == fromFile);
    uit::clearPopups();
    uit::queueCancel();
    chooseMode(STIM_MODE_FILE);
    EXPECT_TRUE(fileAsked());
    EXPECT_EQ(STIM_MODE, STIM_MODE_MANUAL);
    EXPECT_TRUE(record(1) == built);
    expectOneProtocol("from file cancelled");
    uit::queueFile(file);
    chooseMode(STIM_MODE_FILE);
    EXPECT_EQ(STIM_MODE, STIM_MODE_FILE);
    EXPECT_TRUE(record(1) == fromFile);
    expectOneProtocol("from file chosen");
}

// A file protocol changed on the panel (erased, filtered) is no longer the
// file's: a manual protocol of what the block holds, no file named.
TEST_F(StimulusProtocol, FileProtocolChangedOnThePanelIsManual) {
    const std::string file = path("step.stm");
    writeStepFile(file, 0.01f, ul_length + 1, 500, 1500, 1e-4f);
    for (const int button : {STIM_FILTER, STIM_ERASE}) {
        readStimulusFile(file);
        openStimulusPanel();
        uit::userSetValue(panelHandleStim, STIM_PROFILE, 1);
        uit::fireEvent(panelHandleStim, button, ui::EVENT_COMMIT);
        EXPECT_EQ(STIM_MODE, STIM_MODE_MANUAL) << button;
        expectOneProtocol(button == STIM_FILTER ? "filtered" : "erased");
    }
}

// Item 6: a save in the automatic mode names no file on the boxes (the
// protocol is still the automatic one); in mode 4 the saved file is the
// protocol's and is named.
TEST_F(StimulusProtocol, SaveNamesTheFileOnlyForAFileProtocol) {
    uit::queueFile(path("menu.stm"));
    uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVESTIM);
    EXPECT_EQ(std::string(stimulusfilename), path("menu.stm"));
    expectOneProtocol("saved from the File menu");
    openStimulusPanel();
    ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, ul_length + 1);
    uit::queueFile(path("saved.stm"));
    uit::fireEvent(panelHandleStim, STIM_SAVE, ui::EVENT_COMMIT);
    EXPECT_EQ(std::string(stimulusfilename), path("saved.stm"));
    EXPECT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
    expectOneProtocol("saved from the stimulus panel");

    readStimulusFile(path("saved.stm"));
    ASSERT_EQ(STIM_MODE, STIM_MODE_FILE);
    uit::queueFile(path("again.stm"));
    uit::fireEvent(panelHandleStim, STIM_SAVE, ui::EVENT_COMMIT);
    EXPECT_EQ(shown<std::string>(panelHandle, MAIN_STIMFILE), path("again.stm"));
    expectOneProtocol("a file protocol saved under another name");
    ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, MAXDATAPTS);
}

// The holding potential and a longer record in the automatic mode: the
// protocol is built from its settings (no question whose "no" would leave
// the old holding potential in the block until the next set-up).
TEST_F(StimulusProtocol, AutomaticProtocolFollowsTheHoldingPotentialAndTheLength) {
    openStimulusPanel();
    uit::userSetValue(panelHandle, MAIN_VHOLD, -60.0);
    EXPECT_FLOAT_EQ(fp_stim[0][0], -0.06f);
    expectOneProtocol("a new holding potential");
    uit::userSetValue(panelHandle, MAIN_NUMPOINTS, ul_length + 2000);
    EXPECT_FLOAT_EQ(fp_stim[0][ul_length - 1], -0.06f);
    expectOneProtocol("a longer record");
    uit::userSetValue(panelHandle, MAIN_VHOLD, 0.0);
}

// The Q panel, open while the protocol changes, lists the equilibrium of
// the protocol in place at its time.
TEST_F(StimulusProtocol, OpenQPanelFollowsTheProtocol) {
    uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
    uit::userSetValue(panelHandleQ, QMATRIX_TIME, 12.0);
    uit::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
    const std::vector<std::string> withDrug = protocoltest::textBoxLines(panelHandleQ, QMATRIX_RESULTS);
    openStimulusPanel();
    uit::userSetValue(panelHandleStim, STIM_AUTOSTART, 15.0);
    EXPECT_NE(protocoltest::textBoxLines(panelHandleQ, QMATRIX_RESULTS), withDrug);
    expectOneProtocol("the step moved past the Q panel's time");
}

// A run that starts from the equilibrium solves Q at its first sample without
// listing it: the open Q panel keeps the time and sample of its results.
TEST_F(StimulusProtocol, RunFromEquilibriumLeavesTheQPanelsTime) {
    uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
    uit::userSetValue(panelHandleQ, QMATRIX_TIME, 12.0);
    uit::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
    const int sample = shown<int>(panelHandleQ, QMATRIX_SAMPLE);
    const double time = shown<double>(panelHandleQ, QMATRIX_TIME);
    ASSERT_EQ(sample, msToSamples(12.0));
    uit::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
    ASSERT_EQ(shown<int>(panelHandleQ, QMATRIX_SAMPLE), sample) << "Recalculate moved the time it shows";
    const std::vector<float> listed(q_probabilities + 1, q_probabilities + NUM_STATES + 1);
    ui::setCtrlVal(panelHandle, MAIN_EQUILSTART, 1);
    peakOfRun();
    EXPECT_EQ(shown<int>(panelHandleQ, QMATRIX_SAMPLE), sample);
    EXPECT_EQ(shown<double>(panelHandleQ, QMATRIX_TIME), time);
    // Insert puts in the occupancies the panel lists, not the run's start.
    uit::fireEvent(panelHandleQ, QMATRIX_INSERT, ui::EVENT_COMMIT);
    EXPECT_EQ(std::vector<float>(f_initialconditions + 1, f_initialconditions + NUM_STATES + 1), listed);
    expectOneProtocol("after a run from the equilibrium");
    ui::setCtrlVal(panelHandle, MAIN_EQUILSTART, 0);
}

}  // namespace
}  // namespace ivale
