// The commands of the stimulus-profile fit, its starting simplex and the
// stimulus-profile limits panel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/held_trace.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "engine/random_numbers.h"
#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "shared/sim_settings.h"
#include "ratetable/rate_table.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"
#include "wavefit/fit_command.h"
#include "wavefit/stim_fit_commands.h"
#include "wavefit/stim_objective.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// Every random draw of the start simplex goes through this one call to strandom(1).
double U() { return strandom(1); }

// Logs vertex 0 with the limits of each variable. j runs from 1 because stim_hiloparameter rows
// are 1-based while x0 is 0-based.
void logStartValues(const std::vector<double>& x0) {
    for (int j = 1; j <= static_cast<int>(x0.size()); ++j)
        waveLog("i=%d vertex[%2d][0]=%.2e lo%.2e hi%.2e \n", j, j, x0[j - 1], stim_hiloparameter[j][0],
                stim_hiloparameter[j][1]);
}

// The fixed slot windows of the profile fit.
void setProfileWindows() {
    // Sets slot 1's alignment position to 100 samples and its baseline position to 5 samples, both
    // in ms. With adinterval 0.1 these are 10 ms and 0.5 ms. Every slot gets 10 baseline points.
    f_wavefitconcalignpos[1] = 100.0f * adinterval;
    f_wavefitconcbaselinepos[1] = 5.0f * adinterval;
    for (int n = 1; n <= NUM_SLOTS; ++n) i_wavefitnumbaselinepts[n] = 10;
}

// The fitted profile (the best point of the last run) becomes the drug-1
// profile of every slot in the fit; the other slots keep theirs.
void giveProfileToFittedSlots(const WaveFit& fit) {
    const std::vector<double> best = closeRun(fit);
    std::string slots;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        // Slots with no curves to fit keep their drug-1 row. For example, fitting slots 1 and 3
        // lists "1, 3".
        if (!i_numcurves_to_fit[n]) continue;
        slotStimWritten[n] = true;
        buildStimProfile(best, fp_conc_fit[n][1]);
        slots += (slots.empty() ? "" : ", ") + std::to_string(n);
    }
    // When no slot was fitted, no row was replaced and nothing is reported.
    if (slots.empty()) return;
    waveTextTop(("Drug 1 profile of slot(s) " + slots + " replaced by the fitted profile").c_str());
}

// Two components with a rising phase would need a fifth variable the fit
// does not have: such a profile is refused rather than fitted as nothing.
bool profileFormFits() {
    // stimProfileValue has no case for two exponentials with a rise, so this form would give a
    // profile of all zeros.
    if (num_exponentials == 2 && exponential_rise) {
        ui::messagePopup("! Error",
                         "The profile fit takes one exponential, one exponential with a rising phase, or two "
                         "exponentials without one.");
        return false;
    }
    return true;
}

bool evaluateProfileOnce(FitKept& kept) {
    prepareWorkingStimulus();
    SetModValues();
    // The scope object lives to the end of the function, so the whole evaluation below runs inside
    // it.
    WaveFittingScope fitting;
    GetModValues();
    GetWaveFitValues();
    UpdateWaveFittingPanel();
    setProfileWindows();
    SetWaveFitValues();
    expmodel = 10;
    ui::setCtrlVal(panelHandle, MAIN_METHOD, i_IntegrateMonteCarlo);
    // ul_length is read before setFittedLength, so the evaluation receives the length that was in
    // force before the fit's own length was set.
    const int keptLength = ul_length;
    setFittedLength();
    kept.keepRecordings();
    askNormalisation();
    for (int n = 1; n <= 5; ++n) f_wavefitstartpos[n] = f_wavefitalignpos[n];
    GetKValues();
    GetTableKValues();
    GetModValues();
    clearTraceSamples();
    SetupFitWaveformLoad();
    // Recordings are kept before normalisation is asked, and the fit arrays just before
    // LoadWaveFitArrays. This way `kept` holds them as they were before this command changed them.
    kept.keepFitArrays();
    LoadWaveFitArrays();
    WaveFit fit;
    runOneEvaluation(fit, wavestimfit_firstvertex, keptLength);
    return true;
}

int oneProfileEvaluation() {
    // Both refusals return 1, and a run returns 0.
    if (!check_peakfit_order()) return 1;
    if (!profileFormFits()) return 1;
    runFitCommand("compare", "compared", "the drug-1 profile with the waveforms", evaluateProfileOnce, [] {});
    return 0;
}

// The fit of the drug-1 profile, `kept` imaging what it changes; false
// when it is not to be kept (refused, declined, stopped, nothing fitted).
bool fitProfile(FitKept& kept, FitEnd& outcome) {
    GetModValues();
    UpdateWaveFittingPanel();
    setProfileWindows();
    SetWaveFitValues();
    SetModValues();
    offerLargerIntegrationStep();
    GetWaveFitValues();
    expmodel = 10;
    // Limits and start values are checked before the working stimulus is prepared or any recording
    // is kept, so a refusal leaves those untouched. profileStart runs inside this check and
    // replaces zero settings.
    if (const std::string problem = profileFitStartProblem(); !problem.empty()) {
        ui::messagePopup("! Error", problem);
        return false;
    }
    const int keptLength = ul_length;
    prepareWorkingStimulus();
    setFittedLength();
    // Stimulus and data intervals within 0.0001 of each other pass without a question. Declining
    // returns before the recordings are kept.
    if (std::fabs(fitdataadinterval - fitstimadinterval) > 0.0001f &&
        ui::confirmPopup("! Warning",
                         "AD intervals for stimulus and fitted data file don't match. Do you want to proceed?") != 1)
        return false;
    kept.keepRecordings();
    askNormalisation();
    waveTextTop("Normalize...\n");
    askForLog();
    for (int n = 1; n <= 5; ++n) f_wavefitstartpos[n] = f_wavefitalignpos[n];
    GetKValues();
    GetTableKValues();
    GetModValues();
    clearTraceSamples();
    SetupFitWaveformLoad();
    kept.keepFitArrays();
    LoadWaveFitArrays();
    if (!openFitLog()) return false;
    waveTextTop("Loaded...\n");
    WaveFit fit;
    outcome = runFitRestarts(fit, wavestimfit_firstvertex, wave_stimextract, keptLength);
    if (!outcome.fitted) return false;
    // Each fitted slot's drug-1 row is kept before giveProfileToFittedSlots overwrites it. Keeping
    // it afterwards would keep the fitted profile instead.
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (i_numcurves_to_fit[n]) kept.keepSlotStimulusRow(n, 1);
    giveProfileToFittedSlots(fit);
    return true;
}

int profileFit() {
    // Every path returns 0. With no slot loaded or a refused form, nothing runs.
    if (!anySlotLoadedForFit()) return 0;
    if (!profileFormFits()) return 0;
    runWaveFit("the drug-1 profile", fitProfile);
    return 0;
}

}  // namespace

void profileStart(std::vector<double>& x0, std::vector<double>& step) {
    GetModValues();
    // Zero amplitudes and decay taus start at 1.0. stimProfileValue gives 0 for a zero tau, and
    // the vertex offsets below scale with x, so a zero start would give them no spread.
    for (float* value : {&ExpAmplitude1, &ExpAmplitude2, &ExpTau1, &ExpTau2})
        if (*value == 0.0f) *value = 1.0f;
    // The rise tau is kept below the decay tau: ExpTau1 2 with ExpTauRise 3 gives a rise of 1. A
    // zero rise starts at half of tau1.
    if (ExpTauRise == 0.0f) ExpTauRise = static_cast<float>(0.5 * tau1);
    if (ExpTau1 < ExpTauRise) ExpTauRise = 0.5f * ExpTau1;

    const double fromTable[4][2] = {{MinAmp1, MaxAmp1}, {MinTau1, MaxTau1}, {MinAmp2, MaxAmp2}, {MinTau2, MaxTau2}};
    if (num_exponentials == 2) {
        const double start[5] = {0.0, ExpAmplitude1, ExpTau1, ExpAmplitude2, ExpTau2};
        const float steps[5] = {0.0f, 0.001f, 0.1f, 0.001f, 0.1f};
        // Variables are stored in x0[0..nvar-1] without the unused index 0. The steps keep index 0
        // as 0.0, so steps[j] is the step of variable j, 1-based like stim_hiloparameter.
        x0.assign(start + 1, start + 5);
        step.assign(steps, steps + 5);
        for (int j = 1; j <= 4; ++j) {
            stim_hiloparameter[j][0] = fromTable[j - 1][0];
            stim_hiloparameter[j][1] = fromTable[j - 1][1];
        }
    } else {
        const double start[4] = {0.0, ExpAmplitude1, ExpTau1, ExpTauRise};
        const float steps[4] = {0.0f, 0.001f, 0.1f, 0.02f};
        // One exponential gives 2 variables, or 3 with the rise tau. The rise tau's step and limit
        // rows are filled either way.
        x0.assign(start + 1, start + (exponential_rise ? 4 : 3));
        step.assign(steps, steps + 4);
        stim_hiloparameter[1][0] = MinAmp1;
        stim_hiloparameter[1][1] = MaxAmp1;
        stim_hiloparameter[2][0] = MinTau1;
        stim_hiloparameter[2][1] = MaxTau1;
        stim_hiloparameter[3][0] = MinTauRise;
        stim_hiloparameter[3][1] = MaxTauRise;
    }
}

std::string profileFitStartProblem() {
    std::vector<double> x0, steps;
    // profileStart runs before the WAVE_FITLIMITS test, so its zero replacements and limit rows
    // take effect even when no limits are checked.
    profileStart(x0, steps);
    static const char* const names[3][5] = {
        {"", "amplitude 1", "decay tau 1", "", ""},
        {"", "amplitude 1", "decay tau 1", "rise tau", ""},
        {"", "amplitude 1", "decay tau 1", "amplitude 2", "decay tau 2"}};
    // Selects the row of names: 0 for one exponential, 1 with a rise tau, 2 for two exponentials.
    // Column j names variable j.
    const int form = num_exponentials == 2 ? 2 : (exponential_rise ? 1 : 0);
    if (!WAVE_FITLIMITS) return std::string();
    char text[400];
    for (int j = 1; j <= static_cast<int>(x0.size()); ++j) {
        const double lo = stim_hiloparameter[j][0], hi = stim_hiloparameter[j][1], x = x0[j - 1];
        // Variables are checked in order and the first problem is returned. For a single variable,
        // limits the wrong way round are reported before a start outside them.
        if (lo > hi) {
            std::snprintf(text, sizeof text,
                          "The limits of the profile's %s are the wrong way round (lower %g, upper %g). Correct them "
                          "on the Stimulus-Profile Fit Limits panel before fitting.",
                          names[form][j], lo, hi);
            return text;
        }
        if (x < lo || x > hi) {
            std::snprintf(text, sizeof text,
                          "The profile's %s starts at %g, outside its limits %g to %g. Change it on the stimulus "
                          "panel, or widen its limits on the Stimulus-Profile Fit Limits panel, before fitting.",
                          names[form][j], x, lo, hi);
            return text;
        }
    }
    return std::string();
}

void wavestimfit_firstvertex(WaveFit& fit, int R) {
    fit.profile = true;
    fit.low = 0;
    std::vector<double> x0;
    // profileStart fills fit.steps directly. nvar is 2, 3 or 4, and the simplex has ndim = nvar +
    // 1 vertices.
    profileStart(x0, fit.steps);
    const std::vector<double>& step = fit.steps;
    const int nvar = static_cast<int>(x0.size());
    const int ndim = nvar + 1;

    // With limits in use, a start outside them is moved to their middle: limits 0 to 10 with a
    // start of 12 give 5. This is skipped when R is -1, the single evaluation, which scores the
    // settings as they are.
    if (WAVE_FITLIMITS && R != -1) {
        for (int j = 1; j <= nvar; ++j) {
            const double lo = stim_hiloparameter[j][0], hi = stim_hiloparameter[j][1];
            if (x0[j - 1] > hi || x0[j - 1] < lo) x0[j - 1] = lo + (hi - lo) / 2.0;
        }
    }
    waveLog("FIRSTVERTEX\n");
    logStartValues(x0);
    std::vector<double> objectives(ndim, 0.0);
    std::vector<std::vector<double>> points(1, x0);
    waveComposeLine("fv0...");
    objectives[0] = wave_stimsumofsquares(points[0]);
    startProgress(fit, objectives, 0);
    fit.start.points = points;
    fit.start.objectives.assign(1, objectives[0]);
    // When R is -1, the simplex ends with vertex 0 alone, scored once.
    if (R == -1) return;
    waveLog("FIRST FUNC -- IN FIRST VERTEX\n");
    logStartValues(x0);
    waveLog("FV ssq=%.4e\n", objectives[0]);

    for (int i = 1; i < ndim; ++i) {
        std::vector<double> point(nvar);
        for (int j = 1; j <= nvar; ++j) {
            const double x = x0[j - 1];
            // The offset M is x scaled by f_wave_stepsize / (100 R) and by ndim/2 - i in integer
            // division. With ndim 4 that factor is 1, 0 and -1 for vertices 1 to 3, which spreads
            // them on both sides of x.
            const double M = x * f_wave_stepsize * (ndim / 2 - i) / (100.0 * R);
            const double r = U();
            double v;
            if (r < 0.2) {
                v = std::sqrt(i) / 1000.0 + x + M + step[j];
                // steps[0] is 0.0, so a drawn index of 0 adds nothing.
                v += step[static_cast<int>(U() * nvar)];
            } else if (r <= 0.75) {
                v = U() * x / f_wave_stepsize + std::sqrt(i) / 10000.0;
            } else {
                v = x / U() + M;
                v += step[j] / (U() + 0.1) + std::sqrt(i) / 1000.0;
            }
            v = std::fabs(v);
            if (WAVE_FITLIMITS) {
                const double lo = stim_hiloparameter[j][0], hi = stim_hiloparameter[j][1];
                // A value past a limit is drawn again between x and that limit: x 5, hi 10 and a
                // draw of 0.5 give 7.5. Here x already lies within the limits, because R is not
                // -1.
                if (v > hi)
                    v = x + U() * (hi - x);
                else if (v < lo)
                    v = x + U() * (lo - x);
            }
            point[j - 1] = v;
        }
        points.push_back(point);
        objectives[i] = wave_stimsumofsquares(points[i]);
        startProgress(fit, objectives, i);
        ShowCurrentFittedTrace();
    }
    char line[80];
    std::snprintf(line, sizeof line, "fv%d... ", ndim);
    waveComposeLine(line);
    if (PRINTLOG) {
        waveLog("REST OF VERTEX FUNCS -- IN FIRST VERTEX\n");
        for (int i = 0; i < ndim; ++i) {
            for (int j = 1; j <= nvar; ++j) waveLog("FV vertex[%2d][%2d]=%.3e, ", j, i, points[i][j - 1]);
            waveLog("ssq=%.4e\n", objectives[i]);
        }
    } else {
        for (int i = 0; i < ndim; ++i) {
            for (int j = 1; j <= nvar; ++j) {
                std::snprintf(line, sizeof line, "vertex[%2d][%2d]=%.3e ", j, i, points[i][j - 1]);
                waveTextTop(line);
            }
            waveTextTop("");
        }
    }
    int best = 0;
    for (int i = 1; i < ndim; ++i)
        if (objectives[i] < objectives[best]) best = i;
    fit.low = best;
    std::snprintf(line, sizeof line, "fv done...best in fv is %d", best);
    waveComposeLine(line);
    // The best vertex is evaluated again so that the working stimulus and the shown trace are its
    // own rather than the last vertex's.
    objectives[best] = wave_stimsumofsquares(points[best]);
    startProgress(fit, objectives, best);
    waveLog("FV DONE IN FIRST VERTEX: bestvertex=%d ssq=%.4e\n", fit.low, objectives[fit.low]);
    fit.start.points = std::move(points);
    fit.start.objectives = std::move(objectives);
}

int FxnFitStimModelButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Run current model ONE TIME for EXPONENTIAL STIMULUS PROFILE and compare results to loaded "
                  "waveforms.");
    // A commit runs only while no waveform fit is in progress.
    return event == ui::EVENT_COMMIT && !WAVEFORMFITTING ? oneProfileEvaluation() : 0;
}
UI_CALLBACK(FxnFitStimModelButton);

int FxnStartFitStimButton(int, int, int event, void*, int, int) {
    // FITRATE and FITSTIM are set on every event, help clicks included.
    FITRATE = 0;
    FITSTIM = 1;
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Initiate simplex fitting of EXPONENTIAL STIMULUS PROFILE to waveform(s).");
    return event == ui::EVENT_COMMIT && !WAVEFORMFITTING ? profileFit() : 0;
}
UI_CALLBACK(FxnStartFitStimButton);

int FxnWaveStimFitParams(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The panel is filled from the ten limit globals before it is shown.
        expmodel = 10;
        SetWaveStimFitValues();
        ui::displayPanel(panelHandleStimFitParam);
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Limit Stimulus waveform parameters for least squares non-linear fitting.\n");
    return 0;
}
UI_CALLBACK(FxnWaveStimFitParams);

int FxnQuitStimFitLimits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // Reading the values back after hiding the panel makes the globals take the values edited
        // on it.
        ui::hidePanel(panelHandleStimFitParam);
        GetWaveStimFitValues();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Return to Waveform Fitting Panel.");
    return 0;
}
UI_CALLBACK(FxnQuitStimFitLimits);

}  // namespace ivale
