// Shared set-up of the waveform-fit tests: the waveform-fitting, fit-limits
// and profile-limits panels loaded (the main panel is not, so the model and
// settings movers keep the globals each test sets), a small two-state model,
// and helpers that fill trace slots and run the fit commands with scripted
// answers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "analysis/simplex.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"
#include "shared/shared_state.h"
#include "core/simulation_run.h"
#include "core/startup.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "wavefit/slot_loading.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"
#include "tests/program_fixture.h"

namespace ivale::wavefittest {

class WaveFitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram({.onlyPanels = {{&panelHandleFitData, FITDATA},
                                                          {&panelHandleFitParam, FITPARAM},
                                                          {&panelHandleStimFitParam, STIMFITPARAM},
                                                          {&panelHandleMessage, MESSAGE},
                                                          {&panelHandleQ, QMATRIX}}}));
    }

    void SetUp() override {
        initSharedState();
        ui::test::clearPopups();
        ui::test::clearAnswers();
        resetWaveFitSettings();
        FxnClearWaveforms();
        for (int n = 0; n <= NUM_SLOTS; ++n) {
            FitDataLength[n] = FitStimLength[n] = 0;
            for (int r = 0; r < FIT_ARRAY_ROWS; ++r) std::fill_n(fp_fitarray[n][r], 2000, 0.0f);
        }
        for (int row = 0; row < NUM_STIM_PROFILES; ++row) std::fill(fp_stim[row], fp_stim[row] + 200000, 0.0f);
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            *stateSwitch[s] = iSonoff[s] = 0;
            f_initialconditions[s] = 0.0f;
            monitoredstate[s] = 0;
            conductance[s] = 0.0f;
        }
        for (int p = 0; p < FIT_LIMIT_ROWS; ++p) {
            wave_hiloparameter[p][0] = 1e-3;
            wave_hiloparameter[p][1] = 1e9;
            wave_fixedvar[p] = 0;
            wave_fvparameters[p] = 0.0;
        }
        WAVE_FITLIMITS = 1;
        WAVE_FIXED = 1;
        expmodel = 10;
        i_ModelInterface = 1;
        adinterval = 0.05f;
        ul_length = 1000;
        i_IntegrateMonteCarlo = 0;
        f_integrationsteps = 0.025f;
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = 0;
        WAVEEQUILPROB = 0;
        WAVEFORMFITTING = 0;
        numpasses = 1;
        i_runinterval = 0;
        i_autoanalyze = 0;
        AUTOSAVE = 0;
        AUTONOISE = 0;
        AUTOFILTER = 0;
        i_pApS = 3;
        ul_numevents = 1;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        f_initialconditions[1] = 1.0f;
        monitoredstate[2] = 1;
        ui::setCtrlVal(panelHandleFitData, FITDATA_SLOT, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 0);
        setWindows(0.5f, 400, 0);
        fractolerance = 1e-10;
        wave_numiterations = 300;
        wave_numrestarts = 3;
        wave_parse = 1;
    }

    void TearDown() override { setWaveFitEventHook(nullptr); }

    // Windows of every slot: fitted window from `startMs` with `points`
    // samples, the same start on the simulated trace, baselines at sample 0.
    static void setWindows(float startMs, int points, int alignPoints) {
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            f_wavefitbaselinepos[n] = 0.0f;
            i_wavefitnumbaselinepts[n] = 1;
            f_wavefitalignpos[n] = startMs;
            f_wavefitstartpos[n] = startMs;
            i_wavefitnumfitpts[n] = points;
            f_wavefitconcbaselinepos[n] = 0.0f;
            f_wavefitconcalignpos[n] = startMs;
            i_wavefitnumalignpts[n] = alignPoints;
        }
        WAVEFORMALIGN = 0;
        wave_numdualfitpts = 0;
    }

    // Grid link between states a < b with forward rate on and backward off.
    static void gridLink(int a, int b, double on, double off) {
        const int n = gridLinkBetween(a, b);
        ASSERT_GT(n, 0);
        *gridRateOn[n] = on;
        *gridRateOff[n] = off;
        *stateSwitch[a] = iSonoff[a] = 1;
        *stateSwitch[b] = iSonoff[b] = 1;
    }

    // Open probability of the two-state scheme started closed, t in ms.
    static double twoState(double kon, double koff, double tMs) {
        const double rate = kon + koff;
        return kon / rate * (1.0 - std::exp(-rate * tMs / 1000.0));
    }

    // Fills slot n with `length` samples of f(t ms) (plus Gaussian noise of
    // sd from a fixed seed) and a stimulus whose drug-1 profile is `drug1`.
    static void loadSlot(int n, int length, const std::function<double(double)>& f, float drug1 = 0.0f,
                         double sd = 0.0, unsigned noiseSeed = 20240611u) {
        std::mt19937 generator(noiseSeed + n);
        std::normal_distribution<double> noise(0.0, 1.0);
        slotDataWritten[n] = true;
        slotStimWritten[n] = true;
        for (int i = 0; i < length; ++i) {
            fp_output_fit[n][i] = static_cast<float>(f(i * static_cast<double>(adinterval)) + (sd > 0.0 ? sd * noise(generator) : 0.0));
            fp_conc_fit[n][1][i] = drug1;
        }
        FitDataLength[n] = FitStimLength[n] = length;
        FITDATATRACE[n] = 1;
        i_numcurves_to_fit[n] = 1;
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, 1);
        recountSlots();
        fitdataadinterval = fitstimadinterval = adinterval;
    }

    // Pushes the settings to the panel (the commands read them back) and the
    // waveform limit tables to the fit-limits panel.
    static void showSettings() {
        SetWaveFitValues();
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    }

    // A fit button (rate or profile fit) as the panel runs it: no
    // normalisation, no log, no parameter file, no export.
    static void pressFit(int button) {
        ui::test::queueNo();   // normalise now? (no: fitted as they are)
        ui::test::queueNo();   // log?
        ui::test::queueNo();   // save parameter file?
        ui::test::queueNo();   // export curves?
        ui::test::fireEvent(panelHandleFitData, button, ui::EVENT_COMMIT);
    }
    // The rate fit through its start button, with the settings shown.
    static void runRateFit() {
        showSettings();
        pressFit(FITDATA_START);
    }
    // The rate fit's one-evaluation button: no normalisation, no export.
    static void pressOneStep() {
        ui::test::queueNo();   // normalise now? (no: fitted as they are)
        ui::test::queueNo();   // export curves?
        ui::test::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
    }

    static int popupsTitled(const std::string& title) {
        int n = 0;
        for (const auto& p : ui::test::popups()) n += p.title == title;
        return n;
    }
    static bool popupSaid(const std::string& text) {
        for (const auto& p : ui::test::popups())
            if (p.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Some line of the fitting panel's text box holds `text`.
    static bool textBoxSays(const std::string& text) {
        int n = 0;
        ui::getNumTextBoxLines(panelHandleFitData, FITDATA_TEXTBOX, n);
        for (int q = 0; q < n; ++q) {
            std::string line;
            ui::getTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, q, line);
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    static double relative(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }
    // The fit's own objective (the rate fit's, of the free rates of the
    // model as it stands, or the profile's) at the point `values`.
    static double objectiveAt(double (*objective)(const FreeRates&, std::span<const double>),
                              std::initializer_list<double> values) {
        const std::vector<double> x(values);
        return objective(collectFreeRates(), x);
    }
    static double objectiveAt(double (*objective)(std::span<const double>), std::initializer_list<double> values) {
        const std::vector<double> x(values);
        return objective(x);
    }
};

}  // namespace ivale::wavefittest
