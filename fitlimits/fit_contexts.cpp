// The fit contexts of the fit-limits panel and its commands.
#include "fitlimits/fit_contexts.h"

#include <initializer_list>

#include "shared/panel_hooks.h"
#include "shared/fit_state.h"
#include "platform/ui/help_callbacks.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "platform/ui/callback_names.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// The handle is read on each call, so it follows panelHandleFitParam once the panel has been
// loaded.
int panel() { return panelHandleFitParam; }

// Row names and enabled rows of one context.
struct ContextRows {
    // Matched against expmodel by rowsOf; the first entry with that code wins.
    int code;
    // Unlisted slots are value-initialised to nullptr, and that ends the list; "" entries are
    // names that show blank.
    const char* names[12];     // rows 1.. (nullptr ends the list)
    int firstLabelsUndimmed;   // labels 1..n undimmed
    // Bit 0 is unused, since rows count from 1.
    unsigned activeRows;       // bit v: row v's fixed and limit cells can be enabled
    bool seedsEnabled;         // the seed cells of the active rows can be enabled
    // Set only for context 6, whose fifth name is blank.
    bool dimLabel5;
};

// rows({1, 2, 3}) sets bits 1 to 3, which gives 14. Being constexpr, the table is built at compile
// time.
constexpr unsigned rows(std::initializer_list<int> list) {
    unsigned bits = 0;
    for (int v : list) bits |= 1u << v;
    return bits;
}

const ContextRows contexts[] = {
    {1, {"Amp1", "Tau1", "Offset", "", ""}, 3, rows({1, 2, 3}), true, false},
    {3, {"Amp1", "Tau1", "Offset", "", ""}, 3, rows({1, 2, 3}), true, false},
    {2, {"Amp1", "Tau1", "Amp2", "Tau2", "Offset"}, 5, rows({1, 2, 3, 4, 5}), true, false},
    {6, {"EC50", "Slope", "Max", "Min", ""}, 4, rows({1, 2, 3, 4}), false, true},
    {7, {"Popen1", "Popen2", "Popen3", "Popentot", "Conduct1", "Conduct2", "Conduct3", "#Channels"}, 8,
     rows({1, 2, 3, 5, 6, 7, 8}), true, false},
    {-7, {"Current", "#Channels", "Baseline"}, 3, rows({1, 2, 3}), true, false},
    {8, {"Tau1", "Area1", "Tau2", "Area2", "Tau3", "Area3", "Tau4", "Area4", "Tau5", "Area5", "Tau6"}, 11,
     rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), true, false},
    {-8, {"Fc1", "Gzero1", "Fc2", "Gzero2"}, 4, rows({1, 2, 3, 4}), true, false},
};
// Any other positive context (not 10): rows 1 to 5, named as context 1.
const ContextRows otherPositive = {0, {"Amp1", "Tau1", "Offset", "", ""}, 3, rows({1, 2, 3, 4, 5}), true, false};
// Zero and unlisted negative codes get no names and enable no cells.
const ContextRows noRows = {0, {nullptr}, 0, 0u, false, false};

// For example, 4 gives otherPositive, while 0 or -3 gives noRows. Code 10 would give
// otherPositive, but SetupFitModel returns before looking it up.
const ContextRows& rowsOf(int code) {
    for (const ContextRows& c : contexts)
        if (c.code == code) return c;
    return code > 0 ? otherPositive : noRows;
}

// Row v's label is the (v-1)th control after FITPARAM_NAME1; the other columns follow the same
// mapping.
void setLabel(int v, const char* text) { ui::setCtrlVal(panel(), FITPARAM_NAME1 + v - 1, text); }
void dimLabel(int v, int dim) { ui::setCtrlAttribute(panel(), FITPARAM_NAME1 + v - 1, ui::ATTR_DIMMED, dim); }

// first is a column's row-1 control; all 72 rows of that column are set.
void dimColumn(int first, int dim) {
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; ++v) ui::setCtrlAttribute(panel(), first + v - 1, ui::ATTR_DIMMED, dim);
}
// The test v < 32 keeps the shift within an unsigned, so rows above 31 are never enabled here.
void undimActive(int first, unsigned active) {
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS && v < 32; ++v)
        if (active & (1u << v)) ui::setCtrlAttribute(panel(), first + v - 1, ui::ATTR_DIMMED, 0);
}

// The legend is shown only in the waveform context, context 10.
void showWaveLegend(int visible) {
    for (int c : {FITPARAM_WAVELEGEND1, FITPARAM_WAVELEGEND2, FITPARAM_WAVELEGEND3})
        ui::setCtrlAttribute(panel(), c, ui::ATTR_VISIBLE, visible);
}

// Reads the panel back into the tables of the context in force.
void readBack() {
    // In context 10 this reads into the waveform tables and switches (general 0); every other
    // context reads into hiloparameter and the general switches.
    if (expmodel == 10)
        GetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    else
        GetFitLimitValues(hiloparameter, fixedvar, fvparameters, 1);
}

// expmodel is set first because SetFitLimitValues colours fixed rows red only in context 10, and
// SetupFitModel then dims cells by the switches just written.
void openFor(int code, double limits[][2]) {
    expmodel = code;
    SetFitLimitValues(limits, fixedvar, fvparameters, 1);
    SetupFitModel();
    ui::displayPanel(panel());
}

constexpr const char* FIT_PARAMS_HELP =
    "Show summary panel for fixed or floating parameters for least squares non-linear fitting.\nThe same panel "
    "also shows the parameter limits and starting guesses used for fitting.";

}  // namespace

// Walks the names up to row and stops at the first nullptr. Context 2, row 4 gives "Tau2"; context
// 1, row 6 gives ""; row 0 gives "".
const char* fitRowName(int context, int row) {
    const ContextRows& c = rowsOf(context);
    for (int v = 1; v <= row && v <= 12; ++v) {
        if (!c.names[v - 1]) return "";
        if (v == row) return c.names[v - 1];
    }
    return "";
}

void SetupFitModel() {
    // Only the reset applies here: all names are blanked and made black, and no column's dimming
    // changes.
    ClearFitLims(0, 0, 0, 0, 0, 0, 0, 0, 1);
    // In the waveform context the labels come from SetWaveFitLabels and the columns follow the
    // WAVE_ switches; seeds stay dimmed.
    if (expmodel == 10) {
        showWaveLegend(1);
        SetWaveFitLabels();
        dimColumn(FITPARAM_FIXED1, WAVE_FIXED == 0);
        dimColumn(FITPARAM_LOWER1, WAVE_FITLIMITS == 0);
        dimColumn(FITPARAM_UPPER1, WAVE_FITLIMITS == 0);
        dimColumn(FITPARAM_SEED1, 1);
        return;
    }
    showWaveLegend(0);
    const ContextRows& c = rowsOf(expmodel);
    // Each positive context except 8 starts from context 1's five names with labels 1 to 3
    // enabled; contexts 2, 6 and 7 overwrite them below.
    if (expmodel > 0 && expmodel != 8) {
        const char* first[5] = {"Amp1", "Tau1", "Offset", "", ""};
        for (int v = 1; v <= 5; ++v) setLabel(v, first[v - 1]);
        for (int v = 1; v <= 3; ++v) dimLabel(v, 0);
        if ((expmodel == 1 || expmodel == 3) && panelHandleAn > 0)
            ui::setCtrlAttribute(panelHandleAn, ANALYSIS_TAU1, ui::ATTR_LABEL_TEXT, "Tau (ms)");
    }
    // Names are written up to the first nullptr, at most 11, and labels 1 to n are enabled. Labels
    // past the list stay blank from the reset.
    if (expmodel == 2 || expmodel == 6 || expmodel == 7 || expmodel == -7 || expmodel == 8 || expmodel == -8) {
        for (int v = 1; v <= 11 && c.names[v - 1]; ++v) setLabel(v, c.names[v - 1]);
        for (int v = 1; v <= c.firstLabelsUndimmed; ++v) dimLabel(v, 0);
        if (c.dimLabel5) dimLabel(5, 1);
    }
    // Each column is dimmed before its active rows are re-enabled. With FITLIMITS set in context
    // 6, for example, the limits of rows 1 to 4 become editable.
    dimColumn(FITPARAM_FIXED1, 1);
    if (FIXED) undimActive(FITPARAM_FIXED1, c.activeRows);
    dimColumn(FITPARAM_LOWER1, 1);
    dimColumn(FITPARAM_UPPER1, 1);
    if (FITLIMITS) {
        undimActive(FITPARAM_LOWER1, c.activeRows);
        undimActive(FITPARAM_UPPER1, c.activeRows);
    }
    dimColumn(FITPARAM_SEED1, 1);
    // Seeds stay dimmed when automatic seeding is on and FIXED is not 1, and always in context 6.
    if (!(AUTOFITPARMS == 1 && FIXED != 1) && c.seedsEnabled) undimActive(FITPARAM_SEED1, c.activeRows);
}

// ---------------------------------------------------------------- fit-limits panel

int FxnQuitFitLimits(int, int, int event, void*, int, int) {
    // A right-click only shows help; only a commit goes on to hide the panel and read it back.
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Return to Measurement Panel.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::hidePanel(panel());
    // The waveform context reads only into its own tables.
    if (expmodel == 10) {
        GetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        return 0;
    }
    // Several tests can hold at once: context 7 fills both hiloparameter and varsub_hiloparameter,
    // and contexts 1 to 3 fill both hiloparameter and an_hiloparameter. Each call also rereads
    // fixedvar and fvparameters.
    if (expmodel == -7) GetFitLimitValues(var1_hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel == -8) GetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel != -7 && expmodel != -8) GetFitLimitValues(hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel == 7) GetFitLimitValues(varsub_hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel == 8) GetFitLimitValues(sc_hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel >= 1 && expmodel <= 3) GetFitLimitValues(an_hiloparameter, fixedvar, fvparameters, 1);
    if (expmodel == 6) GetFitLimitValues(DR_hiloparameter, fixedvar, fvparameters, 1);
    return 0;
}
UI_CALLBACK(FxnQuitFitLimits);

namespace {
// The three switches: read back, then prepare the panel again.
int switchCallback(int event, const char* help) {
    // The read back comes first, so SetupFitModel dims cells by the switch state the user just
    // set.
    if (event == ui::EVENT_COMMIT) {
        readBack();
        SetupFitModel();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(help);
    return 0;
}
}  // namespace

int FxnParamLimits(int, int, int event, void*, int, int) {
    return switchCallback(event,
                          "Switch for user specified limits for parameters used by simplex in least squares "
                          "fittings.\n Actual parameters are allowed to vary 0.1% to maintain non-degenerate simplex.");
}
UI_CALLBACK(FxnParamLimits);

int FxnAutoSeed(int, int, int event, void*, int, int) {
    return switchCallback(event,
                          "Automatically determine starting parameter guesses for fitting algorithms\nor obtain "
                          "initial guesses as set on parameter menu");
}
UI_CALLBACK(FxnAutoSeed);

int FxnFixFree(int, int, int event, void*, int, int) {
    return switchCallback(event,
                          "Switch between fixed parameter values in least squares fitting\nor allowing parameters "
                          "to vary freely");
}
UI_CALLBACK(FxnFixFree);

IVALE_HELP_ONLY_CALLBACK(FxnMaxVertex, "Maximum limit for fitted parameter");
IVALE_HELP_ONLY_CALLBACK(FxnMinVertex, "Maximum limit for fitted parameter");
IVALE_HELP_ONLY_CALLBACK(FxnSeedVertex, "");

// FxnModeVertex1 .. FxnModeVertex72: the fixed box of row v.
int FxnModeVertex(int, int control, int event, void*, int, int) {
    // The row comes from the control's offset from the first fixed box; FITPARAM_FIXED1 gives row
    // 1.
    const int v = control - FITPARAM_FIXED1 + 1;
    if (event == ui::EVENT_RIGHT_CLICK && ((v >= 1 && v <= 15) || (v >= 37 && v <= 51))) helpPopup("");
    if (event != ui::EVENT_COMMIT) return 0;
    // The read back comes first, so wave_fixedvar already holds the box just clicked before it is
    // coloured.
    readBack();
    if (expmodel == 10 && v >= 1 && v <= FIT_LIMIT_PANEL_ROWS) {
        // Red marks a fixed waveform row, as SetFitLimitValues colours it.
        const int colour = wave_fixedvar[v] ? ui::COLOR_RED : ui::COLOR_BLACK;
        for (int c : {FITPARAM_FIXED1 + v - 1, FITPARAM_SEED1 + v - 1}) {
            ui::setCtrlAttribute(panel(), c, ui::ATTR_TEXT_COLOR, ui::COLOR_BLACK);
            ui::setCtrlAttribute(panel(), c, ui::ATTR_TEXT_COLOR, colour);
        }
    }
    SetupFitModel();
    return 0;
}
// Registers FxnModeVertex1 to FxnModeVertex72 during static initialisation; the flag exists only
// to run that call.
[[maybe_unused]] static const bool modeVertexRegistered =
    registerNumberedCallbacks("FxnModeVertex", "", 1, FIT_LIMIT_PANEL_ROWS, FxnModeVertex);

// ---------------------------------------------------------------- openers on other panels

int FxnFitParams(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The hook must run first, so expmodel holds the analysis panel's choice before the panel
        // opens.
        callPanelHook(getAnValuesHook);  // GetAnValues: takes the fit context from the analysis panel's fit-model selector
        openFor(expmodel, an_hiloparameter);
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(FIT_PARAMS_HELP);
    return 0;
}
UI_CALLBACK(FxnFitParams);

int FxnSCFitParams(int, int, int event, void*, int, int) {
    // Context 8 opens with the limit table sc_hiloparameter.
    if (event == ui::EVENT_COMMIT) openFor(8, sc_hiloparameter);
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(FIT_PARAMS_HELP);
    return 0;
}
UI_CALLBACK(FxnSCFitParams);

int FxnWaveFitParams(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The rows of the form the fit uses, the active one (the fitting
        // panel's 2D/3D switch shows it).
        expmodel = 10;
        // expmodel is set first so that fixed rows turn red; general 0 shows the waveform
        // switches.
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        SetupFitModel();
        ui::displayPanel(panel());
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup(FIT_PARAMS_HELP);
    return 0;
}
UI_CALLBACK(FxnWaveFitParams);

IVALE_HELP_ONLY_CALLBACK(FxnAutoGenFitLims, "Automatically generate minimum (param/xfold) and maximum (param*xfold).");
IVALE_HELP_ONLY_CALLBACK(FxnFitLimsXFold, "Automatically generate minimum (param/xfold) and maximum (param*xfold).");

}  // namespace ivale
