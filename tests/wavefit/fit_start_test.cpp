// How a rate fit starts and ends: limits and seeds never set follow the
// model's rates, settings that cannot work are refused before anything
// changes, each message is told once, and a stopped fit or one that fits
// nothing leaves the model, the settings and the slots as they were.
#include <map>
#include <string>
#include <vector>

#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "fitlimits/wave_parameter_list.h"
#include "wavefit/rate_objective.h"
#include "wavefit_fixture.h"
#include "fit_copy.h"

namespace ivale::wavefittest {
namespace {

constexpr int LENGTH = 600;

class FitStartTest : public WaveFitTest {
protected:
    void SetUp() override {
        WaveFitTest::SetUp();
        loadSlot(1, LENGTH, [](double t) { return twoState(200.0, 100.0, t); });
        gridLink(1, 2, 400.0, 50.0);
        wave_numiterations = 30;
        wave_numrestarts = 2;
    }
    // Every popup title and text shown at most once.
    static void expectEachPopupOnce() {
        std::map<std::string, int> seen;
        for (const auto& p : ui::test::popups()) ++seen[p.title + ": " + p.text];
        for (const auto& [popup, count] : seen) EXPECT_EQ(count, 1) << popup;
    }
    // What the fitting panel showed when each of the closing questions came.
    struct ShownAtQuestion {
        std::string question;
        int status = 0, colour = 0, evaluations = 0;
        bool reasonInTextBox = false;
    };
    static inline std::vector<ShownAtQuestion> shownAtQuestions;
    static void noteTheVerdict(const ui::test::PopupRecord& popup) {
        if (popup.text != "Save parameter file?" && popup.text != "Do you want to export fitted curves to ascii file?")
            return;
        ShownAtQuestion shown{popup.text};
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, shown.status);
        ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, shown.colour);
        ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, shown.evaluations);
        shown.reasonInTextBox = textBoxSays("Fit result not to be trusted");
        shownAtQuestions.push_back(shown);
    }
};

// Limits and seeds that were never set (all 0 after start-up) would hold
// every rate at 0 while limits are in use. Listed for the fit, they follow
// the rates: the automatic rule for the limits (a limit factor below 1 gives
// the same range), the rate itself as the seed.
TEST_F(FitStartTest, LimitsAndSeedsNeverSetFollowTheModelsRates) {
    for (int p = 0; p < FIT_LIMIT_ROWS; ++p) {
        wave_hiloparameter[p][0] = wave_hiloparameter[p][1] = 0.0;
        wave_fvparameters[p] = 0.0;
    }
    gridLink(2, 3, 0.0, 0.0);   // rates of 0 stay at 0: limits (0, 0)
    forgetWaveLimitRates();
    FitLimXFold = 0.1f;
    SetWaveFitValues();
    ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    const double rates[4] = {400.0, 50.0, 0.0, 0.0};
    for (int v = 1; v <= 4; ++v) {
        double seed = -1.0, lower = -1.0, upper = -1.0;
        ui::getCtrlVal(panelHandleFitParam, FITPARAM_SEED1 + v - 1, seed);
        ui::getCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + v - 1, lower);
        ui::getCtrlVal(panelHandleFitParam, FITPARAM_UPPER1 + v - 1, upper);
        EXPECT_EQ(seed, rates[v - 1]) << v;
        EXPECT_NEAR(lower, rates[v - 1] / 10.0, 1e-6 * rates[v - 1]) << v;
        EXPECT_NEAR(upper, rates[v - 1] * 10.0, 1e-6 * rates[v - 1]) << v;
    }
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);

    // The fit then runs from the rates and stays within those limits.
    wave_numiterations = 300;
    runRateFit();
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    EXPECT_TRUE(status == 1 || status == 2) << status;
    EXPECT_EQ(popupsTitled("! Error"), 0);
    EXPECT_GE(K1on, 40.0);
    EXPECT_LE(K1on, 4000.0);
    EXPECT_GE(K1off, 5.0);
    EXPECT_LE(K1off, 500.0);
    EXPECT_NEAR(K1on, 200.0, 4.0);
    EXPECT_NEAR(K1off, 100.0, 2.0);
    EXPECT_EQ(K2on, 0.0);
    EXPECT_EQ(K2off, 0.0);
}

// The seed column shows the rate each fit starts from: a rate changed on
// the model after its seed was set (here 500 from a file, the model's rate
// now 800) shows 800 when the list is built again (the fit-limits panel
// opened, a fit started). Before the mend it showed 500 while the fit started
// from 800.
TEST_F(FitStartTest, SeedColumnShowsTheRateTheFitStartsFrom) {
    wave_fvparameters[1] = 500.0;
    wave_fvparameters[2] = 7.0;
    gridLink(1, 2, 800.0, 50.0);
    SetWaveFitValues();
    ui::test::fireEvent(panelHandleFitData, FITDATA_FITLIMITS, ui::EVENT_COMMIT);
    const double rates[2] = {800.0, 50.0};
    for (int v = 1; v <= 2; ++v) {
        double seed = -1.0;
        ui::getCtrlVal(panelHandleFitParam, FITPARAM_SEED1 + v - 1, seed);
        EXPECT_EQ(seed, rates[v - 1]) << v;
        EXPECT_EQ(wave_fvparameters[v], rates[v - 1]) << v;
    }
    ui::test::fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
}

// Settings a fit cannot work with are refused before anything changes, in
// one message that names what to change.
TEST_F(FitStartTest, SettingsThatCannotWorkAreRefusedInOneMessageAndChangeNothing) {
    struct Case {
        const char* what;
        void (*set)();
        const char* says;
    } cases[] = {
        {"every rate held fixed", [] { wave_fixedvar[1] = wave_fixedvar[2] = 1; }, "nothing to fit"},
        {"a rate outside its limits",
         [] {
             wave_hiloparameter[1][0] = 10.0;
             wave_hiloparameter[1][1] = 100.0;
         },
         "K1,2 is 400, outside its limits 10 to 100"},
        {"limits the wrong way round",
         [] {
             wave_hiloparameter[2][0] = 100.0;
             wave_hiloparameter[2][1] = 10.0;
         },
         "The limits of K2,1 are the wrong way round"},
        {"a rate constraint that gives no rate",
         [] {
             const int record[6] = {1, 2, 1, 1, 2, 1};   // k(2,1) = 100 - k(1,2)
             std::copy(record, record + 6, iconstraints[1]);
             fconstraints[1] = 100.0f;
         },
         "Rate constraint 1 gives k2,1"},
        {"a loop through a rate of 0",
         [] {
             gridLink(2, 7, 10.0, 20.0);
             gridLink(6, 7, 10.0, 20.0);
             gridLink(1, 6, 10.0, 0.0);
             for (int p = 3; p <= 8; ++p) wave_fixedvar[p] = 1;   // links 1-6, 2-7, 6-7 held
             const int record[11] = {1, 1, 2, 7, 6, 0, 0, 0, 0, 2, 1};
             std::copy(record, record + 11, iloopconstraints[1]);
         },
         "Loop constraint 1 cannot be met: a rate on its forward path is 0"},
        {"a loop whose balancing rate is no step of it",
         [] {
             const int record[11] = {1, 1, 2, 0, 0, 0, 0, 0, 0, 2, 1};
             std::copy(record, record + 11, iloopconstraints[1]);
         },
         "Loop constraint 1 cannot be met: its balancing rate k2,1 is not a step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.set();
        showSettings();
        const FitCopy before = FitCopy::take();
        runRateFit();
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::popups()[0].title, "! Error");
        EXPECT_NE(ui::test::popups()[0].text.find(c.says), std::string::npos) << ui::test::popups()[0].text;
        expectUnchanged(before, FitCopy::take());
    }
}

int passes = 0;
void stopAfterTenPasses() {
    if (++passes == 10) ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 1);
}

// A fit stopped on its way, or one in which no trial could be simulated
// (the integrator refuses cooperative subunits in pA: told once, not at
// every trial), leaves everything as it was; the second says that nothing
// was fitted.
TEST_F(FitStartTest, StoppedOrFailedFitLeavesTheModelSettingsAndSlotsAsTheyWere) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "every trial fails");
        SetUp();
        STIM_MODE = 1;
        for (int i = 0; i < 700; ++i) fp_stim[0][i] = -0.06f;   // a stimulus of its own
        writeTraceSamples(6, [](float* trace) { trace[5] = 3.0f; });   // and a trace
        if (stop) {
            passes = 0;
            setWaveFitEventHook(stopAfterTenPasses);
        } else {
            MULTIPLESUBUNITS = 1;
            i_pApS = 1;
        }
        showSettings();
        const FitCopy before = FitCopy::take();
        ui::test::queueYes();   // normalise now: the recordings change, and change back
        ui::test::queueNo();    // log?
        ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
        setWaveFitEventHook(nullptr);
        expectEachPopupOnce();
        EXPECT_FALSE(popupSaid("Save parameter file?")) << "nothing fitted, nothing to save";
        EXPECT_EQ(popupSaid("Nothing was fitted"), !stop);
        if (!stop) {
            EXPECT_TRUE(popupSaid("Cannot run integrator for cooperative multi-subunit receptors."));
        }
        int status = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        if (stop) {
            EXPECT_EQ(status, 3);
        }
        expectUnchanged(before, FitCopy::take());
        EXPECT_EQ(WAVEFORMFITTING, 0);
    }
}

// A fit that converges and one that ends unconverged: when the questions to
// save the parameter file and to export the fitted curves come, the panel
// already shows the fit's verdict as it stands after the command (status,
// its colour, the evaluations, and for the second the reason in the text
// box). The second fits waveforms of a two-state scheme whose time constant
// (0.33 us) lies far below the sample interval (50 us): they do not
// determine the rates. (A fit cut short by its evaluation limit next to the
// minimum is taken there by the check and converges.) Before the mend the
// questions came while the status still read 4 in red and before the reason
// was written.
TEST_F(FitStartTest, VerdictIsShownBeforeTheSaveAndExportQuestions) {
    struct Case {
        const char* what;
        double kon, koff;
        int status;
    } cases[] = {{"converged", 200.0, 100.0, 1}, {"rates the waveforms do not determine", 2e6, 1e6, 2}};
    const ui::test::PopupObserver kept = ui::test::observePopups(noteTheVerdict);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        loadSlot(1, LENGTH, [&c](double t) { return twoState(c.kon, c.koff, t); });
        wave_numiterations = 300;
        shownAtQuestions.clear();
        runRateFit();
        int status = 0, colour = 0, evaluations = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        ui::getCtrlAttribute(panelHandleFitData, FITDATA_STATUS, ui::ATTR_TEXT_COLOR, colour);
        ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(colour, c.status == 1 ? ui::COLOR_BLACK : ui::COLOR_RED);
        ASSERT_EQ(shownAtQuestions.size(), 2u);
        for (const ShownAtQuestion& shown : shownAtQuestions) {
            SCOPED_TRACE(shown.question);
            EXPECT_EQ(shown.status, status);
            EXPECT_EQ(shown.colour, colour);
            EXPECT_EQ(shown.evaluations, evaluations);
            EXPECT_EQ(shown.reasonInTextBox, c.status == 2);
        }
    }
    ui::test::observePopups(kept);
}

// Waveforms not normalised: each command that compares them asks once
// whether to normalise them now, and a no fits them as they are (the command
// goes on to its end). Before the mend a no was followed by a second
// question, whether to proceed without normalising.
TEST_F(FitStartTest, EachCommandAsksOnceAboutNormalisingAndANoFitsTheWaveformsAsTheyAre) {
    struct Case {
        const char* what;
        int button;
        int laterQuestions;     // answered no after the normalisation question
        const char* lastQuestion;
    } cases[] = {{"Fit rates", FITDATA_START, 3, "Do you want to export fitted curves to ascii file?"},
                 {"Run once", FITDATA_ONESTEP, 1, "Do you want to export fitted curves to ascii file?"},
                 {"Fit profile", FITDATA_STIMFIT, 3, "Do you want to export fitted curves to ascii file?"},
                 {"Run profile once", FITDATA_STIMONE, 0, "Waveforms are not normalized. Do you want to normalize now?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        loadSlot(1, LENGTH, [](double t) { return twoState(200.0, 100.0, t); }, 1e-4f);
        wave_numiterations = 5;
        wave_numrestarts = 1;
        showSettings();
        ui::test::queueNo();   // normalise now?
        for (int q = 0; q < c.laterQuestions; ++q) ui::test::queueNo();
        ui::test::fireEvent(panelHandleFitData, c.button, ui::EVENT_COMMIT);
        EXPECT_EQ(ui::test::pendingAnswers(), 0);
        ui::test::clearAnswers();
        int asked = 0;
        for (const auto& p : ui::test::popups()) asked += p.text.find("normaliz") != std::string::npos;
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(popupSaid("proceed without normalizing"));
        ASSERT_FALSE(ui::test::popups().empty());
        EXPECT_EQ(ui::test::popups().back().text, c.lastQuestion) << "the command went on to its end";
        EXPECT_EQ(WAVEFORM_NORMALIZED, 0);
    }
}

}  // namespace
}  // namespace ivale::wavefittest
