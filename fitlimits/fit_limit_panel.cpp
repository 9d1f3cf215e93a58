// The fit-limits panel rows and switches.
#include "fitlimits/fit_limit_panel.h"

#include "shared/fit_state.h"
#include "shared/panels.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// The five controls of row v (1..72): members of the row families.
int nameOf(int v) { return FITPARAM_NAME1 + v - 1; }
int seedOf(int v) { return FITPARAM_SEED1 + v - 1; }
int lowerOf(int v) { return FITPARAM_LOWER1 + v - 1; }
int upperOf(int v) { return FITPARAM_UPPER1 + v - 1; }
int fixedOf(int v) { return FITPARAM_FIXED1 + v - 1; }

void dimColumn(int (*control)(int), int dim) {
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++)
        ui::setCtrlAttribute(panelHandleFitParam, control(v), ui::ATTR_DIMMED, dim);
}

}  // namespace

// With fitlimits 1, fixed 1 and autofitparms 0, "Fixed, Manual" is overwritten by "Limits,
// Manual". With all three zero the result is "Free, Manual".
const char* fitModeText(int fitlimits, int fixed, int autofitparms) {
    // The last of the six tests that holds is what the panel shows.
    const char* text = "";
    if (fixed && autofitparms) text = "Fixed, Automatic";
    if (fixed && !autofitparms) text = "Fixed, Manual";
    if (fitlimits && autofitparms) text = "Limits, Automatic";
    if (fitlimits && !autofitparms) text = "Limits, Manual";
    if (!fitlimits && !fixed && autofitparms) text = "Free, Automatic";
    if (!fitlimits && !fixed && !autofitparms) text = "Free, Manual";
    return text;
}

// Arrays are indexed from 1, so each must hold at least 73 entries; entry 0 is never touched.
void GetFitLimitValues(double limits[][2], int fixed[], double seeds[], int general) {
    const int panel = panelHandleFitParam;
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        ui::getCtrlVal(panel, lowerOf(v), limits[v][0]);
        ui::getCtrlVal(panel, upperOf(v), limits[v][1]);
        ui::getCtrlVal(panel, fixedOf(v), fixed[v]);
        ui::getCtrlVal(panel, seedOf(v), seeds[v]);
    }
    // general decides which global switch set receives the panel's three switches.
    int* useLimits = general ? &FITLIMITS : &WAVE_FITLIMITS;
    int* autoSeeds = general ? &AUTOFITPARMS : &WAVE_AUTOFITPARMS;
    int* useFixed = general ? &FIXED : &WAVE_FIXED;
    ui::getCtrlVal(panel, FITPARAM_USELIMITS, *useLimits);
    ui::getCtrlVal(panel, FITPARAM_AUTOSEEDS, *autoSeeds);
    ui::getCtrlVal(panel, FITPARAM_USEFIXED, *useFixed);
    // The fit-mode text is written only for the general set, and only once the analysis panel
    // exists (handle above 0).
    if (general && panelHandleAn > 0)
        ui::setCtrlVal(panelHandleAn, ANALYSIS_FITMODE, fitModeText(FITLIMITS, FIXED, AUTOFITPARMS));
}

// Stays -1 until the first SetFitLimitValues call.
int fitLimitPanelGeneral = -1;

void SetFitLimitValues(double limits[][2], int fixed[], double seeds[], int general) {
    const int panel = panelHandleFitParam;
    // Recorded before anything is written, so the marker always names the set shown last.
    fitLimitPanelGeneral = general ? 1 : 0;
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        ui::setCtrlVal(panel, lowerOf(v), limits[v][0]);
        ui::setCtrlVal(panel, upperOf(v), limits[v][1]);
        // Any non-zero fixed flag shows as 1.
        ui::setCtrlVal(panel, fixedOf(v), fixed[v] != 0 ? 1 : 0);
    }
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        // The colour depends on expmodel, so callers set the context before calling this.
        const int colour = (expmodel == 10 && fixed[v] != 0) ? ui::COLOR_RED : ui::COLOR_BLACK;
        ui::setCtrlAttribute(panel, fixedOf(v), ui::ATTR_TEXT_COLOR, colour);
        ui::setCtrlAttribute(panel, seedOf(v), ui::ATTR_TEXT_COLOR, colour);
    }
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) ui::setCtrlVal(panel, seedOf(v), seeds[v]);
    // The general or waveform globals are chosen here, matching the choice in GetFitLimitValues.
    ui::setCtrlVal(panel, FITPARAM_USELIMITS, general ? FITLIMITS : WAVE_FITLIMITS);
    ui::setCtrlVal(panel, FITPARAM_AUTOSEEDS, general ? AUTOFITPARMS : WAVE_AUTOFITPARMS);
    ui::setCtrlVal(panel, FITPARAM_USEFIXED, general ? FIXED : WAVE_FIXED);
}

// Fills rows 1 to 72 and leaves rows[0] at its defaults. Only the first legend's visibility is
// read; restoring applies it to all three legends.
FitLimitPanelView takeFitLimitPanelView() {
    const int panel = panelHandleFitParam;
    FitLimitPanelView view;
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        FitLimitPanelView::Row& r = view.rows[v];
        ui::getCtrlVal(panel, nameOf(v), r.name);
        ui::getCtrlVal(panel, seedOf(v), r.seed);
        ui::getCtrlVal(panel, lowerOf(v), r.lower);
        ui::getCtrlVal(panel, upperOf(v), r.upper);
        ui::getCtrlVal(panel, fixedOf(v), r.fixed);
        ui::getCtrlAttribute(panel, nameOf(v), ui::ATTR_TEXT_COLOR, r.nameColour);
        ui::getCtrlAttribute(panel, seedOf(v), ui::ATTR_TEXT_COLOR, r.seedColour);
        ui::getCtrlAttribute(panel, fixedOf(v), ui::ATTR_TEXT_COLOR, r.fixedColour);
        ui::getCtrlAttribute(panel, nameOf(v), ui::ATTR_DIMMED, r.nameDimmed);
        ui::getCtrlAttribute(panel, seedOf(v), ui::ATTR_DIMMED, r.seedDimmed);
        ui::getCtrlAttribute(panel, lowerOf(v), ui::ATTR_DIMMED, r.lowerDimmed);
        ui::getCtrlAttribute(panel, upperOf(v), ui::ATTR_DIMMED, r.upperDimmed);
        ui::getCtrlAttribute(panel, fixedOf(v), ui::ATTR_DIMMED, r.fixedDimmed);
    }
    ui::getCtrlVal(panel, FITPARAM_USELIMITS, view.useLimits);
    ui::getCtrlVal(panel, FITPARAM_USEFIXED, view.useFixed);
    ui::getCtrlVal(panel, FITPARAM_AUTOSEEDS, view.autoSeeds);
    ui::getCtrlAttribute(panel, FITPARAM_WAVELEGEND1, ui::ATTR_VISIBLE, view.legendVisible);
    // This comes from the global, not from any control, since the panel itself does not record
    // which set it shows.
    view.general = fitLimitPanelGeneral;
    return view;
}

// Writes back everything takeFitLimitPanelView read, including fitLimitPanelGeneral, so a later
// reader of the waveform tables sees the restored set.
void showFitLimitPanelView(const FitLimitPanelView& view) {
    const int panel = panelHandleFitParam;
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        const FitLimitPanelView::Row& r = view.rows[v];
        ui::setCtrlVal(panel, nameOf(v), r.name);
        ui::setCtrlVal(panel, seedOf(v), r.seed);
        ui::setCtrlVal(panel, lowerOf(v), r.lower);
        ui::setCtrlVal(panel, upperOf(v), r.upper);
        ui::setCtrlVal(panel, fixedOf(v), r.fixed);
        ui::setCtrlAttribute(panel, nameOf(v), ui::ATTR_TEXT_COLOR, r.nameColour);
        ui::setCtrlAttribute(panel, seedOf(v), ui::ATTR_TEXT_COLOR, r.seedColour);
        ui::setCtrlAttribute(panel, fixedOf(v), ui::ATTR_TEXT_COLOR, r.fixedColour);
        ui::setCtrlAttribute(panel, nameOf(v), ui::ATTR_DIMMED, r.nameDimmed);
        ui::setCtrlAttribute(panel, seedOf(v), ui::ATTR_DIMMED, r.seedDimmed);
        ui::setCtrlAttribute(panel, lowerOf(v), ui::ATTR_DIMMED, r.lowerDimmed);
        ui::setCtrlAttribute(panel, upperOf(v), ui::ATTR_DIMMED, r.upperDimmed);
        ui::setCtrlAttribute(panel, fixedOf(v), ui::ATTR_DIMMED, r.fixedDimmed);
    }
    ui::setCtrlVal(panel, FITPARAM_USELIMITS, view.useLimits);
    ui::setCtrlVal(panel, FITPARAM_USEFIXED, view.useFixed);
    ui::setCtrlVal(panel, FITPARAM_AUTOSEEDS, view.autoSeeds);
    for (int c : {FITPARAM_WAVELEGEND1, FITPARAM_WAVELEGEND2, FITPARAM_WAVELEGEND3})
        ui::setCtrlAttribute(panel, c, ui::ATTR_VISIBLE, view.legendVisible);
    fitLimitPanelGeneral = view.general;
}

// SetupFitModel calls this with every flag 0 and reset 1: no column changes, and only the names
// are cleared.
void ClearFitLims(int fixedFlag, int fixedDim, int upperFlag, int upperDim, int lowerFlag,
                  int lowerDim, int seedFlag, int seedDim, int reset) {
    if (fixedFlag) dimColumn(fixedOf, fixedDim);
    if (upperFlag) dimColumn(upperOf, upperDim);
    if (lowerFlag) dimColumn(lowerOf, lowerDim);
    if (seedFlag) dimColumn(seedOf, seedDim);
    // Without reset only the dimming changes; names and values stay.
    if (!reset) return;
    for (int v = 1; v <= FIT_LIMIT_PANEL_ROWS; v++) {
        ui::setCtrlVal(panelHandleFitParam, nameOf(v), "");
        ui::setCtrlAttribute(panelHandleFitParam, nameOf(v), ui::ATTR_TEXT_COLOR, ui::COLOR_BLACK);
    }
}

}  // namespace ivale
