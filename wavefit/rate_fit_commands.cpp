// The commands of the rate fit: the whole fit and one evaluation of the
// current model.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/simplex.h"
#include "core/help_callbacks.h"
#include "core/model_state.h"
#include "core/panels.h"
#include "core/settings_panels.h"
#include "core/sim_settings.h"
#include "ratetable/rate_table.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"
#include "wavefit/wave_simplex.h"
#include "wavefit/wavefit_settings.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }

void showStimulusMode() {
    STIM_MODE = 4;
    ui::setCtrlVal(panelHandleStim, STIM_STIMMODE, STIM_MODE);
}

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

int rateFit() {
    if (!anySlotLoadedForFit()) return 0;
    GetModValues();
    offerLargerIntegrationStep();
    GetWaveFitValues();
    UpdateWaveFittingPanel();
    expmodel = 10;
    i_ModelInterface = wave_ModelInterface;
    if (!(WAVE_FITLIMITS && WAVE_FIXED) &&
        ui::confirmPopup("? ", "Do you want to start waveform fitting with no parameter limits or constraints ?") != 1) {
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        SetupFitModel();
        ui::displayPanel(panelHandleFitParam);
        return 0;
    }
    const int keptLength = ul_length;
    showStimulusMode();
    prepareWorkingStimulus();
    GetWaveFitValues();
    setFittedLength();
    if (!intervalsMatch("AD intervals for stimulus and fitted data file don't match. Do you want to proceed?"))
        return 0;
    if (!askNormalisation()) return 1;
    askForLog();
    GetKValues();
    GetTableKValues();
    GetModValues();
    readWaveLimits();
    std::fill_n(fp_output, MAXDATAPTS, 0.0f);
    SetupFitWaveformLoad();
    LoadWaveFitArrays();
    if (!openFitLog()) return 0;

    runFitRestarts(wavefit_firstvertex, wave_extract, keptLength);
    return 0;
}

int oneEvaluation() {
    if (!anySlotLoadedForFit()) return 0;
    if (!check_peakfit_order()) return 1;
    WaveFittingScope fitting;
    GetWaveFitValues();
    UpdateWaveFittingPanel();
    expmodel = 10;
    i_ModelInterface = wave_ModelInterface;
    const int keptLength = ul_length;
    showStimulusMode();
    prepareWorkingStimulus();
    setFittedLength();
    char question[200];
    std::snprintf(question, sizeof question, "Time interval for stimulus (%f) and data (%f) don't match. Proceed?",
                  static_cast<double>(fitstimadinterval), static_cast<double>(fitdataadinterval));
    if (!intervalsMatch(question)) return 0;
    if (!askNormalisation()) return 1;
    GetKValues();
    GetTableKValues();
    GetModValues();
    readWaveLimits();
    std::fill_n(fp_output, MAXDATAPTS, 0.0f);
    SetupFitWaveformLoad();
    LoadWaveFitArrays();
    runOneEvaluation(wavefit_firstvertex, keptLength);
    const long long points = pointsInFit();
    ui::setCtrlVal(panel(), FITDATA_SSQ, points > 0 ? vertex[0][0] / static_cast<double>(points) : 0.0);
    offerExportCurves();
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
