// Readouts of the measures and fits on the analysis panel.
#include "analysis/analysis_state.h"
#include "analysis/fit_readouts.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "shared/panels.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Every show function below except showFitResultCode returns at once while the analysis panel is
// not loaded.
bool panelLoaded() { return panelHandleAn > 0; }

// Where the readouts go while an analysis computes aside (none: the panel).
HeldReadouts* held = nullptr;

// Whether a fit's readouts are shown (since they were last emptied): every
// trace held empties them, and a run holds one for every trial of a fit.
bool fitShown = false;

// While a hold is active the value is recorded with whole false, to be replayed later by
// HeldReadouts::show; otherwise it goes straight to the panel control.
void show(int control, double value) {
    if (held)
        held->values.push_back({control, value, false});
    else
        ui::setCtrlVal(panelHandleAn, control, value);
}
// Recorded as a double with whole true, so the replay writes it back through the int overload.
void show(int control, int value) {
    if (held)
        held->values.push_back({control, double(value), true});
    else
        ui::setCtrlVal(panelHandleAn, control, value);
}

}  // namespace

void showBaselineReadouts() {
    if (!panelLoaded()) return;
    show(ANALYSIS_BASELINE, static_cast<double>(baseline));
    show(ANALYSIS_BASELINEVAR, static_cast<double>(baselinevariance));
}

void showPeakReadouts() {
    if (!panelLoaded()) return;
    show(ANALYSIS_PEAK, static_cast<double>(fpeak));
    show(ANALYSIS_PEAKLATENCY, static_cast<double>(peaklatency));
    // Amplitude is peak minus baseline, e.g. peak 12 and baseline 2 give 10.
    show(ANALYSIS_AMPLITUDE, static_cast<double>(fpeak - baseline));
}

void showIntegralReadouts(float integralValue) {
    if (!panelLoaded()) return;
    show(ANALYSIS_INTEGRAL, static_cast<double>(integralValue));
    show(ANALYSIS_COASTLINE, static_cast<double>(f_coastline));
}

void showSlopeReadout() {
    if (panelLoaded()) show(ANALYSIS_SLOPE, static_cast<double>(slope));
}

void showRiseReadouts() {
    if (!panelLoaded()) return;
    show(ANALYSIS_RISETIME, static_cast<double>(risetime));
    show(ANALYSIS_RISEPOINTS, slopecounter);
}

void showDecayReadouts() {
    if (!panelLoaded()) return;
    show(ANALYSIS_DECAY, static_cast<double>(fdecay));
    show(ANALYSIS_WIDTH, static_cast<double>(f_halfwidth));
}

void showLatencyReadout() {
    if (panelLoaded()) show(ANALYSIS_RISELATENCY, static_cast<double>(riselatency));
}

// A fit's readouts are shown: held, or on the panel.
void markFitShown() {
    if (held)
        held->fitWasShown = true;
    else
        fitShown = true;
}

void showFitResults() {
    if (!panelLoaded()) return;
    markFitShown();
    show(ANALYSIS_AMP1, amplitude1);
    show(ANALYSIS_TAU1, tau1);
    // The second amplitude and tau are written only for models 2 and 4; other models leave those
    // controls as they were.
    if (expmodel == 2 || expmodel == 4) {
        show(ANALYSIS_AMP2, amplitude2);
        show(ANALYSIS_TAU2, tau2);
    }
    show(ANALYSIS_OFFSET, offset);
}

void showFitStatistics(bool withObjective) {
    if (!panelLoaded()) return;
    markFitShown();
    show(ANALYSIS_EVALUATIONS, numeval);
    if (!withObjective) return;
    // Sum of squares per fitted point, 0 when no points were fitted, e.g. 2.4 over 120 points
    // gives 0.02.
    show(ANALYSIS_SSPERPOINT, numfitpts > 0 ? fitsumofsquares / numfitpts : 0.0);
    show(ANALYSIS_GOODNESS, static_cast<double>(goodnessoffit));
}

void showNumFitPoints() {
    if (panelLoaded()) show(ANALYSIS_NUMFITPTS, numfitpts);
}

namespace {
// The code last written to the fit-result readout, written again by showKeptFitResultCode.
int keptResultCode = 0;
}  // namespace

void showFitResultCode(int result, const FitDoubts* doubts) {
    // Under a hold nothing is displayed: the code and a copy of the doubts are stored for the
    // replay.
    if (held) {
        held->resultCodeShown = true;
        held->resultCode = result;
        held->withDoubts = doubts != nullptr;
        if (doubts) held->doubts = *doubts;
        return;
    }
    // With doubts the code shown is what shownFitResult makes of result and doubts; without them,
    // the raw result.
    keptResultCode = doubts ? shownFitResult(result, *doubts) : result;
    fitShown = true;
    showKeptFitResultCode();
    if (doubts) markFitResult(panelHandleAn, ANALYSIS_FITRESULT, *doubts);
}

// Saves the hold in force and redirects readouts into `into`; the destructor restores the saved
// one, so holds nest and unwind in scope order.
ReadoutsHeld::ReadoutsHeld(HeldReadouts& into) : before_(held) { held = &into; }
ReadoutsHeld::~ReadoutsHeld() { held = before_; }

void HeldReadouts::show() const {
    if (!panelLoaded()) return;
    // Values are written straight to the panel in the order recorded, bypassing any hold active
    // now; the result code then goes through showFitResultCode, which does consult it.
    for (const Readout& r : values) {
        if (r.whole)
            ui::setCtrlVal(panelHandleAn, r.control, int(r.value));
        else
            ui::setCtrlVal(panelHandleAn, r.control, r.value);
    }
    if (fitWasShown) fitShown = true;
    if (resultCodeShown) showFitResultCode(resultCode, withDoubts ? &doubts : nullptr);
}

void showKeptFitResultCode() {
    if (panelLoaded()) show(ANALYSIS_FITRESULT, keptResultCode);
}

void clearFitReadouts() {
    // Nothing is cleared unless a fit was shown since the last clear.
    if (!panelLoaded() || !fitShown) return;
    for (int control : {ANALYSIS_AMP1, ANALYSIS_TAU1, ANALYSIS_AMP2, ANALYSIS_TAU2, ANALYSIS_OFFSET,
                        ANALYSIS_SSPERPOINT, ANALYSIS_GOODNESS})
        show(control, 0.0);
    show(ANALYSIS_EVALUATIONS, 0);
    const FitDoubts none;
    showFitResultCode(0, &none);
    // Reset only after showFitResultCode, which itself sets fitShown to true.
    fitShown = false;
}

}  // namespace ivale
