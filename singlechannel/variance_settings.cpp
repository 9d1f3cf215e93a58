// Movers of the variance and spectrum panels: GetVarianceFitValues reads both
// panels into their globals, SetVarianceFitValues writes the globals and the
// derived time constants back; and the two fit switches the simplex engine
// reads when a fit of their context starts.
#include "singlechannel/variance_settings.h"

#include <cmath>

#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "shared/panels.h"
#include "shared/parameter_file_parts.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

constexpr double TWO_PI = 6.283185308;

// Sublevel boxes of the variance panel and their globals, in panel order.
struct DoubleBox {
    int control;
    // Global the control mirrors; the pointer lets one loop read or write every box.
    double* value;
};
// Get and Set both loop over this table; each listed control must hold a double.
const DoubleBox sublevelBoxes[] = {
    {VAR_P1, &var_popen1},        {VAR_P2, &var_popen2},        {VAR_P3, &var_popen3},
    {VAR_G1, &var_conductance1},  {VAR_G2, &var_conductance2},  {VAR_G3, &var_conductance3},
    {VAR_NUMCHANNELS, &var_numchannels}, {VAR_VOLTAGE, &var_voltage},
};

}  // namespace

// A corner of 0 gives 0 rather than an infinite time constant.
double timeConstantOf(float cornerKHz) {
    return cornerKHz != 0.0f ? 1.0 / (TWO_PI * cornerKHz) : 0.0;
}

void showRangeCursors() {
    // Returns at once while the spectrum panel is not loaded (handle 0 or below); the other
    // helpers guard the same way.
    if (panelHandleSpec <= 0) return;
    const int colour = SPECTRALRANGE ? ui::COLOR_GREEN : ui::COLOR_TRANSPARENT;
    // Cursors 1 and 2 bound the fit range: green and enabled while SPECTRALRANGE is nonzero,
    // transparent and disabled otherwise.
    for (int c = 1; c <= 2; ++c) {
        ui::setCursorAttribute(panelHandleSpec, SPEC_FITGRAPH, c, ui::ATTR_CURSOR_COLOR, colour);
        ui::setCursorAttribute(panelHandleSpec, SPEC_FITGRAPH, c, ui::ATTR_CURSOR_ENABLED, SPECTRALRANGE ? 1 : 0);
    }
}

void dimSecondLorentzian() {
    if (panelHandleSpec <= 0) return;
    for (int control : {SPEC_FC2, SPEC_G02, SPEC_TAU2})
        ui::setCtrlAttribute(panelHandleSpec, control, ui::ATTR_DIMMED, TWOCOMPONENTLORENTZIAN ? 0 : 1);
}

void dimBaselineVariance() {
    if (panelHandleVar > 0)
        ui::setCtrlAttribute(panelHandleVar, VAR_BASEVAR, ui::ATTR_DIMMED, BASEVARFIT ? 0 : 1);
}

void showPopenSum() {
    // Sums the globals, not the boxes: 0.2, 0.3 and 0.1 show 0.6.
    if (panelHandleVar > 0) ui::setCtrlVal(panelHandleVar, VAR_PSUM, var_popen1 + var_popen2 + var_popen3);
}

void GetVarianceFitValues() {
    // Each panel is read only when its handle is positive, so an unloaded panel leaves its globals
    // as they were.
    if (panelHandleSpec > 0) {
        const int p = panelHandleSpec;
        ui::getCtrlVal(p, SPEC_FC1, f_cutoff1);
        ui::getCtrlVal(p, SPEC_FC2, f_cutoff2);
        // Stores magnitudes: a corner typed as -2 kHz is kept as 2.
        f_cutoff1 = std::fabs(f_cutoff1);
        f_cutoff2 = std::fabs(f_cutoff2);
        ui::getCtrlVal(p, SPEC_G01, f_gzero1);
        ui::getCtrlVal(p, SPEC_G02, f_gzero2);
        ui::getCtrlVal(p, SPEC_NUMPOINTS, i_numspectralpts);
        ui::getCtrlVal(p, SPEC_TWOCOMP, TWOCOMPONENTLORENTZIAN);
        ui::getCtrlVal(p, SPEC_HIGHPASS, d_BW_highpass);
        ui::getCtrlVal(p, SPEC_LOWPASS, d_BW_lowpass);
        ui::getCtrlVal(p, SPEC_RANGE, SPECTRALRANGE);
        // Recolours the cursors after SPECTRALRANGE is read so the graph matches the new switch.
        showRangeCursors();
    }
    if (panelHandleVar > 0) {
        const int p = panelHandleVar;
        ui::getCtrlVal(p, VAR_UNITCURRENT, var_current);
        ui::getCtrlVal(p, VAR_PARABOLAN, var_number);
        ui::getCtrlVal(p, VAR_BASEVAR, var_baseline);
        for (const DoubleBox& box : sublevelBoxes) ui::getCtrlVal(p, box.control, *box.value);
        ui::getCtrlVal(p, VAR_POPENCONTROL, VAR_POPEN_CONTROL);
    }
}

void SetVarianceFitValues() {
    // Magnitudes first, so the boxes and the derived time constants agree even when a corner was
    // set negative before the call.
    f_cutoff1 = std::fabs(f_cutoff1);
    f_cutoff2 = std::fabs(f_cutoff2);
    if (panelHandleSpec > 0) {
        const int p = panelHandleSpec;
        ui::setCtrlVal(p, SPEC_FC1, f_cutoff1);
        ui::setCtrlVal(p, SPEC_FC2, f_cutoff2);
        ui::setCtrlVal(p, SPEC_G01, f_gzero1);
        ui::setCtrlVal(p, SPEC_G02, f_gzero2);
        ui::setCtrlVal(p, SPEC_NUMPOINTS, i_numspectralpts);
        // Time constants are derived, not stored: a 0.5 kHz corner shows 1 / (2π × 0.5) ≈ 0.318
        // ms.
        ui::setCtrlVal(p, SPEC_TAU1, timeConstantOf(f_cutoff1));
        ui::setCtrlVal(p, SPEC_TAU2, timeConstantOf(f_cutoff2));
        ui::setCtrlVal(p, SPEC_TWOCOMP, TWOCOMPONENTLORENTZIAN);
        ui::setCtrlVal(p, SPEC_HIGHPASS, d_BW_highpass);
        ui::setCtrlVal(p, SPEC_LOWPASS, d_BW_lowpass);
        ui::setCtrlVal(p, SPEC_RANGE, SPECTRALRANGE);
        dimSecondLorentzian();
    }
    if (panelHandleVar > 0) {
        const int p = panelHandleVar;
        ui::setCtrlVal(p, VAR_HIGHPASS, d_BW_highpass);
        ui::setCtrlVal(p, VAR_LOWPASS, d_BW_lowpass);
        ui::setCtrlVal(p, VAR_UNITCURRENT, var_current);
        ui::setCtrlVal(p, VAR_PARABOLAN, var_number);
        // Reads BASEVARFIT from the panel instead of writing it; while the switch is off the
        // baseline box keeps its previous value.
        ui::getCtrlVal(p, VAR_BASEVARFIT, BASEVARFIT);
        if (BASEVARFIT) ui::setCtrlVal(p, VAR_BASEVAR, var_baseline);
        for (const DoubleBox& box : sublevelBoxes) ui::setCtrlVal(p, box.control, *box.value);
        showPopenSum();
        ui::setCtrlVal(p, VAR_POPENCONTROL, VAR_POPEN_CONTROL);
    }
}

// Returns the panel switch when the variance panel is loaded, otherwise the argument unchanged:
// readBaseVarFitSwitch(1) with no panel gives 1.
int readBaseVarFitSwitch(int current) {
    if (panelHandleVar > 0) ui::getCtrlVal(panelHandleVar, VAR_BASEVARFIT, current);
    return current;
}

// Same fallback for the spectrum panel's two-component switch.
int readTwoLorentzianSwitch(int current) {
    if (panelHandleSpec > 0) ui::getCtrlVal(panelHandleSpec, SPEC_TWOCOMP, current);
    return current;
}

// After a parameter file was read, the variance and spectrum panels show its
// fit settings (placed by the list beside the reader,
// shared/parameter_file_parts.cpp).
PARAMETER_FILE_STEP(SetVarianceFitValues);

}  // namespace ivale
