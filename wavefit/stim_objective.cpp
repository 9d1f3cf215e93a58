// The stimulus-profile model, objective and extraction.
#include "wavefit/stim_objective.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/analysis_state.h"
#include "shared/fit_state.h"
#include "shared/panels.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/sim_settings.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_display.h"
#include "wavefit/rate_objective.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// Pairs a control of the stimulus-profile limits panel with the global that it is read into and
// filled from.
struct Limit {
    int ctrl;
    double* global;
};
// Holds ten entries: the minimum and maximum of amplitude 1, tau 1, amplitude 2, tau 2 and rise
// tau. Get and Set walk them in this order.
const Limit limits[] = {
    {STIMFITPARAM_MINAMP1, &MinAmp1},       {STIMFITPARAM_MAXAMP1, &MaxAmp1},
    {STIMFITPARAM_MINTAU1, &MinTau1},       {STIMFITPARAM_MAXTAU1, &MaxTau1},
    {STIMFITPARAM_MINAMP2, &MinAmp2},       {STIMFITPARAM_MAXAMP2, &MaxAmp2},
    {STIMFITPARAM_MINTAU2, &MinTau2},       {STIMFITPARAM_MAXTAU2, &MaxTau2},
    {STIMFITPARAM_MINTAURISE, &MinTauRise}, {STIMFITPARAM_MAXTAURISE, &MaxTauRise},
};

}  // namespace

double stimProfileValue(std::span<const double> x, double s) {
    // Rows past the end of x read as 0, so a form with missing values gets a zero tau and a
    // profile of 0. For example, two values in the rise form give tr = 0 and c = 0.
    auto at = [&x](int row) { return row <= static_cast<int>(x.size()) ? x[row - 1] : 0.0; };
    const double a1 = at(1), t1 = at(2);
    double c = 0.0;
    if (num_exponentials == 1 && !exponential_rise) {
        // With a1 1 and t1 10, s = 10 gives e^-1, about 0.368.
        if (t1 != 0.0) c = a1 * std::exp(-s / t1);
    } else if (num_exponentials == 1 && exponential_rise) {
        // Rise and decay are the faster and the slower of the two time
        // constants, whichever variable holds which: the profile never turns
        // negative when the rise tau passes the decay tau.
        const double tr = at(3);
        if (t1 != 0.0 && tr != 0.0) c = a1 * std::fabs(std::exp(-s / t1) - std::exp(-s / tr));
    } else if (num_exponentials == 2 && !exponential_rise) {
        const double a2 = at(3), t2 = at(4);
        if (t1 != 0.0 && t2 != 0.0) c = a1 * std::exp(-s / t1) + a2 * std::exp(-s / t2);
    }
    // Two exponentials with a rise match no branch and give 0. The clamp also turns the profile of
    // a negative amplitude into 0.
    return std::max(c, 0.0);  // a concentration
}

void buildStimProfile(std::span<const double> x, float* row) {
    std::fill_n(row, SLOT_SAMPLES, 0.0f);
    // t0 is the start sample: slot 1's alignment position in samples plus half its alignment
    // points. For example, 10 ms at adinterval 0.1 with 20 points gives 100 + 10 = 110. A negative
    // t0 starts at sample 0.
    const int t0 = static_cast<int>(f_wavefitconcalignpos[1] / adinterval + 0.5f * i_wavefitnumalignpts[1]);
    const bool twoTerms = num_exponentials == 2 || exponential_rise;
    auto at = [&x](int r) { return r <= static_cast<int>(x.size()) ? x[r - 1] : 0.0; };
    // tau2 is the second decay tau with two exponentials and the rise tau otherwise. The early
    // stop tests both.
    const double tau1 = at(2), tau2 = num_exponentials == 2 ? at(4) : at(3);
    // s counts ms from the start sample, one adinterval per sample.
    float s = 0.0f;
    for (int t = std::max(t0, 0); t < SLOT_SAMPLES; ++t) {
        const float value = static_cast<float>(stimProfileValue(x, s));
        row[t] = value;
        // once every component has decayed below the double range the rest stays 0
        if (value == 0.0f && s > 0.0f && std::exp(-s / tau1) == 0.0 && (!twoTerms || std::exp(-s / tau2) == 0.0))
            break;
        s += adinterval;
    }
}

bool wave_stimfunc(std::span<const double> x) {
    // The profile goes into the working stimulus only: the slots keep the
    // drug-1 profiles read from their files while the fit tries profiles.
    buildStimProfile(x, fp_fitstim[1]);
    if (selectedSlot() == 1) {
        ui::deleteGraphPlot(panelHandleFitData, FITDATA_STIMGRAPH, -1);
        // Only slot 1's view is replotted. The point count is clamped to 0..SLOT_SAMPLES so the
        // plot never reads past the row.
        const int points = std::clamp(static_cast<int>(slotStimulusShown(1) * wave_expand), 0, SLOT_SAMPLES);
        if (points > 0)
            ui::plotY(panelHandleFitData, FITDATA_STIMGRAPH, fp_fitstim[1], points, ui::PLOT_THIN_LINE,
                      ui::makeColor(128, 128, 128));
    }
    return evaluateFittedSlots(0x0Du);  // voltage and drugs 2 and 3; drug 1 is the profile
}

double wave_stimsumofsquares(std::span<const double> x) {
    const bool evaluated = wave_stimfunc(x);
    // scorePoint receives the evaluated flag, the point and the profile limit table, and gives the
    // objective.
    return scorePoint(evaluated, x, stim_hiloparameter, nullptr);
}

void wave_stimextract(WaveFit& fit, int a) {
    const std::vector<double> best = closeRun(fit);
    // Missing rows read as 0, as in stimProfileValue.
    auto at = [&best](int r) { return r <= static_cast<int>(best.size()) ? best[r - 1] : 0.0; };
    ExpAmplitude1 = static_cast<float>(at(1));
    ExpTau1 = static_cast<float>(at(2));
    if (num_exponentials == 2) {
        ExpAmplitude2 = static_cast<float>(at(3));
        ExpTau2 = static_cast<float>(at(4));
    }
    // In the rise form, variable 3 is the rise tau.
    if (exponential_rise) ExpTauRise = static_cast<float>(at(3));
    const int stim = panelHandleStim;
    ui::setCtrlVal(stim, STIM_EXPAMP1, ExpAmplitude1);
    // All five controls are written, so settings the form did not fit are shown as they were.
    ui::setCtrlVal(stim, STIM_EXPAMP2, ExpAmplitude2);
    ui::setCtrlVal(stim, STIM_EXPTAU1, ExpTau1);
    ui::setCtrlVal(stim, STIM_EXPTAU2, ExpTau2);
    ui::setCtrlVal(stim, STIM_EXPTAURISE, ExpTauRise);

    const long long points = pointsInFit();
    const double squares = fit.result.objectives[fit.result.best];
    // Gives the sum of squares per fitted point: 2.0 over 400 points gives 0.005, and 0 when no
    // points were fitted.
    const double normalised = points > 0 ? squares / static_cast<double>(points) : 0.0;
    waveTextTop(reportRunEnd(squares, normalised));
    char line[200];
    waveTextTop("");
    std::snprintf(line, sizeof line, "Stimulus Concentration Amplitudce1 (M)=%.4e", static_cast<double>(ExpAmplitude1));
    waveTextTop(line);
    std::snprintf(line, sizeof line, "Stimulus Concentration Decay Tau1 (ms)=%.4e", static_cast<double>(ExpTau1));
    waveTextTop(line);
    if (num_exponentials == 2) {
        std::snprintf(line, sizeof line, "Stimulus Concentration Amplitudce2 (M)=%.4e",
                      static_cast<double>(ExpAmplitude2));
        waveTextTop(line);
        std::snprintf(line, sizeof line, "Stimulus Concentration Decay Tau2 (ms)=%.4e", static_cast<double>(ExpTau2));
        waveTextTop(line);
    }
    if (exponential_rise) {
        std::snprintf(line, sizeof line, "Stimulus Concentration Rise Tau (ms)=%.4e", static_cast<double>(ExpTauRise));
        waveTextTop(line);
    }
    waveTextTop("");
    waveLog("Stimulus Concentration Amplitudce (M)=%.4e", static_cast<double>(ExpAmplitude1));
    waveLog("Stimulus Concentration Decay Tau1 (ms)=%.4e", static_cast<double>(ExpTau1));
    if (exponential_rise) waveLog("Stimulus Concentration Rise Tau (ms)=%.4e", static_cast<double>(ExpTauRise));
    // The SSQ box shows the normalised value only when a is above 0.
    if (a > 0) ui::setCtrlVal(panelHandleFitData, FITDATA_SSQ, normalised);
}

void GetWaveStimFitValues() {
    for (const Limit& l : limits) ui::getCtrlVal(panelHandleStimFitParam, l.ctrl, *l.global);
}

void SetWaveStimFitValues() {
    for (const Limit& l : limits) ui::setCtrlVal(panelHandleStimFitParam, l.ctrl, *l.global);
}

}  // namespace ivale
