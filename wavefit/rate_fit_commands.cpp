// The commands of the rate fit: the whole fit and one evaluation of the
// current model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "shared/sim_settings.h"
#include "ratetable/rate_table.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "model/working_rates.h"
#include "shared/ratetable_state.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"
#include "wavefit/fit_command.h"
#include "wavefit/rate_fit_commands.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }

bool intervalsMatch(const char* question) {
    if (!(std::fabs(fitdataadinterval - fitstimadinterval) > 0.0001f)) return true;
    return ui::confirmPopup("! Warning", question) == 1;
}

// The waveform limit tables from the fit-limits panel, when the panel shows
// them (a panel left showing another fit's table keeps the waveform tables);
// then the parameter list of the model as it stands now, each row's limits
// staying with its rate.
void readWaveLimits() {
    if (fitLimitPanelGeneral == 0) GetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    SetWaveFitLabels();
}

std::string rateName(int code) {
    int a = 0, b = 0;
    rateOfCode(code, a, b);
    char name[32];
    std::snprintf(name, sizeof name, "K%d,%d", a, b);
    return name;
}

// The rates of the model form in use, copied aside: the constraints can be
// tried on them without touching the model.
struct RatesAside {
    float rows[NUM_STATES + 1][NUM_STATES + 1] = {};
    float* M[NUM_STATES + 1] = {};
    RatesAside() {
        if (i_ModelInterface == 1) kload();
        const float* const* from = i_ModelInterface == 1 ? static_cast<const float* const*>(k) : Tk;
        for (int i = 1; i <= NUM_STATES; ++i) {
            std::copy_n(from[i] + 1, NUM_STATES, rows[i] + 1);
            M[i] = rows[i];
        }
    }
};

}  // namespace

std::string rateFitStartProblem() {
    const FreeRates free = collectFreeRates();
    char text[400];
    if (free.size() < 1) return "Every rate of the model is held fixed: there is nothing to fit.";
    if (WAVE_FITLIMITS) {
        for (int d = 1; d <= free.size(); ++d) {
            const double lo = wave_hiloparameter[free.rows[d - 1]][0], hi = wave_hiloparameter[free.rows[d - 1]][1];
            const double x = free.values[d - 1];
            const std::string name = rateName(free.codes[d - 1]);
            if (lo > hi) {
                std::snprintf(text, sizeof text,
                              "The limits of %s are the wrong way round (lower %g, upper %g). Correct them on the "
                              "Fit Limits panel before fitting.",
                              name.c_str(), lo, hi);
                return text;
            }
            if (x < lo || x > hi) {
                std::snprintf(text, sizeof text,
                              "%s is %g, outside its limits %g to %g, and the fit starts from the model's rates. "
                              "Widen its limits on the Fit Limits panel (or switch on Auto limits), or change the "
                              "rate, before fitting.",
                              name.c_str(), x, lo, hi);
                return text;
            }
        }
    }
    RatesAside rates;
    RefusedRateConstraint refused;
    applyRateConstraints(rates.M, &refused);
    if (refused.record != 0) {
        std::snprintf(text, sizeof text,
                      "Rate constraint %d gives k%d,%d = %g, which is no rate above 0, with the model's rates. "
                      "Correct the constraint (Rate Constraints panel) or the rates before fitting.",
                      refused.record, refused.i, refused.j, static_cast<double>(refused.value));
        return text;
    }
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        const int* record = iloopconstraints[n];
        if (record[0] == 0) continue;
        const std::string fault = loopFault(record, rates.M);
        if (!fault.empty()) {
            std::snprintf(text, sizeof text,
                          "Loop constraint %d cannot be met: %s. Correct it (or switch it off) on the Loop "
                          "Constraints panel, or change the model's rates, before fitting.",
                          n, fault.c_str());
            return text;
        }
        // later loops see the rate this one balances, as every trial does
        rates.M[record[9]][record[10]] = static_cast<float>(evaluateLoop(record, rates.M).T);
    }
    return std::string();
}

namespace {

// The fit of the rates in the model, `kept` imaging what it changes;
// false when it is not to be kept (declined, refused, stopped, nothing
// fitted).
bool fitRates(FitKept& kept, FitEnd& outcome) {
    GetModValues();
    offerLargerIntegrationStep();
    GetWaveFitValues();
    UpdateWaveFittingPanel();
    expmodel = 10;
    if (!(WAVE_FITLIMITS && WAVE_FIXED) &&
        ui::confirmPopup("? ", "Do you want to start waveform fitting with no parameter limits or constraints ?") != 1) {
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        SetupFitModel();
        ui::displayPanel(panelHandleFitParam);
        return false;
    }
    // The model and its limits first: a fit that cannot work is refused
    // before anything is changed.
    GetKValues();
    GetTableKValues();
    readWaveLimits();
    if (const std::string problem = rateFitStartProblem(); !problem.empty()) {
        ui::messagePopup("! Error", problem);
        return false;
    }
    const int keptLength = ul_length;
    prepareWorkingStimulus();
    GetWaveFitValues();
    setFittedLength();
    if (!intervalsMatch("AD intervals for stimulus and fitted data file don't match. Do you want to proceed?"))
        return false;
    kept.keepRecordings();
    askNormalisation();
    askForLog();
    GetModValues();
    clearTraceSamples();
    SetupFitWaveformLoad();
    kept.keepFitArrays();
    LoadWaveFitArrays();
    if (!openFitLog()) return false;
    WaveFit fit;
    outcome = runFitRestarts(fit, wavefit_firstvertex, wave_extract, keptLength);
    if (outcome.fitted) {
        // The fitted rates are the model in force: the parameter list gives
        // them as the seeds (and, with Auto limits, the limits around them),
        // and the main window shows their run.
        SetWaveFitLabels();
        kept.resultRunsTheModel();
    }
    return outcome.fitted;
}

int rateFit() {
    if (!anySlotLoadedForFit()) return 0;
    runWaveFit("the model", fitRates);
    return 0;
}

// One evaluation of the model as it stands against the waveforms, its score
// in `squares`.
bool evaluateOnce(FitKept& kept, double& squares) {
    WaveFittingScope fitting;
    GetWaveFitValues();
    UpdateWaveFittingPanel();
    expmodel = 10;
    const int keptLength = ul_length;
    prepareWorkingStimulus();
    setFittedLength();
    char question[200];
    std::snprintf(question, sizeof question, "Time interval for stimulus (%f) and data (%f) don't match. Proceed?",
                  static_cast<double>(fitstimadinterval), static_cast<double>(fitdataadinterval));
    if (!intervalsMatch(question)) return false;
    kept.keepRecordings();
    askNormalisation();
    GetKValues();
    GetTableKValues();
    GetModValues();
    readWaveLimits();
    clearTraceSamples();
    SetupFitWaveformLoad();
    kept.keepFitArrays();
    LoadWaveFitArrays();
    WaveFit fit;
    runOneEvaluation(fit, wavefit_firstvertex, keptLength);
    squares = fit.start.objectives.empty() ? 0.0 : fit.start.objectives[0];
    return true;
}

int oneEvaluation() {
    if (!anySlotLoadedForFit()) return 0;
    if (!check_peakfit_order()) return 1;
    double squares = 0.0;
    bool offered = false;   // once, however often the result is shown
    runFitCommand(
        "compare", "compared", "the model with the waveforms",
        [&squares](FitKept& kept) { return evaluateOnce(kept, squares); },
        [&squares, &offered] {
            const long long points = pointsInFit();
            ui::setCtrlVal(panel(), FITDATA_SSQ, points > 0 ? squares / static_cast<double>(points) : 0.0);
            if (!offered) {
                offered = true;
                offerExportCurves();
            }
        });
    return 0;
}

}  // namespace

int FxnStartFitButton(int, int, int event, void*, int, int) {
    FITRATE = 1;
    FITSTIM = 0;
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Initiate simplex fitting of current model RATE CONSTANTS to waveform(s).");
    // A fit lets the panels work while it runs; its commands do not start
    // another fit inside it.
    return event == ui::EVENT_COMMIT && !WAVEFORMFITTING ? rateFit() : 0;
}
UI_CALLBACK(FxnStartFitButton);

int FxnOneStep(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Run current model ONE TIME for each loaded concentration and compare results to loaded waveforms.");
    return event == ui::EVENT_COMMIT && !WAVEFORMFITTING ? oneEvaluation() : 0;
}
UI_CALLBACK(FxnOneStep);

}  // namespace ivale
