// The parameter file's parts, every subsystem's, in order: the sections in
// the order of the file, and the panel steps in the order a read shows and a
// save reads them. The list names every subsystem; the waveform fit is the
// top floor, the one that may see all of them, so the list lives here.
#include "shared/parameter_file_parts.h"

#include "analysis/analysis_panel.h"
#include "analysis/analysis_parameters.h"
#include "analysis/simplex_hooks.h"
#include "analysis/wave_panel.h"
#include "core/settings_panels.h"
#include "core/settings_parameters.h"
#include "core/stimulus_panel.h"
#include "fitlimits/fit_limit_parameters.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/loop_constraints.h"
#include "model/model_parameters.h"
#include "model/rate_constraints.h"
#include "ratetable/rate_table.h"
#include "ratetable/ratetable_parameters.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_parameters.h"
#include "wavefit/wavefit_settings.h"

namespace ivale {

void registerParameterFileParts(ParameterFileParts& parts) {
    using namespace paramfile;
    parts.sections = {
        {"grid state names (older layouts)", gridStateNamesFirst},
        {"states and grid rates", modelStatesAndRates},
        {"run settings", runSettings},
        {"analysis tolerance", analysisTolerance},
        {"waveform fit settings", waveformFitSettings},
        {"noise and sampling", noiseAndSampling},
        {"stimulus", stimulusSettings},
        {"analysis settings", analysisSettings},
        {"fit limits", fitLimits},
        {"waveform fit windows", waveformFitWindows},
        {"rate table", rateTable},
        {"constraints", modelConstraints},
        {"multi-stimulus table", multiStimulusTable},
        {"rate table state names", tableStateNames},
        {"grid state names", gridStateNamesLast},
    };
    parts.afterRead = {takeStateSwitches, takeAnalysisLength, takeTableReachedStates};
    parts.showOnPanels = {
        SetTableKValues, SetConstraints, SetLoopConstraints, [] { SetupKTabkeConc(); },
        SetInitProbs, SetConductances, SetVarianceFitValues, SetKValues, SetModValues, SetAnValues,
        SetWaveValues, SetWaveFitValues, takeStoredWaveLimits, UpdateWaveFittingPanel, SetupModel,
        SetupStimulusModel, SetTableStateNames,
    };
    parts.takeFromPanels = {GetTableStateNames, GetKValues, GetTableKValues, GetModValues,
                            GetAnValues, GetConstraints, GetLoopConstraints};
    parts.beforeSave = {listWaveLimitsForSaving};
    parts.afterSaveText = {settleAnalysisAfterSaving};
}

}  // namespace ivale
