/*
 * Runs one integration of the simulation and carries its outcome back into the shared state. For
 * the grid form, RK may reload the rates from the panels and then runs kload. It clamps the step
 * controls, stops when the rates are unusable and asks before a long fine-step fixed run. It then
 * integrates a snapshot that integrationInputs takes of the globals. Afterwards it stores the
 * step, the retries and the adaptive data, shows the warnings and any failure, and plots the
 * trace.
 */
#include "core/integration_run.h"

#include "core/engine_panel.h"
#include "core/engine_warnings.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "engine/occupancy_rows.h"
#include "model/grid_model.h"
#include "model/working_rates.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"
#include "shared/run_stimulus.h"
#include "shared/shared_state.h"

namespace ivale {

namespace {
// Passed to the integration as the step-halved callback, so each halved fixed step shows up in the
// engine panel.
void showHalvedStep(float step) { engineShowFixedStep(step); }
}  // namespace

IntegrationInputs integrationInputs() {
    IntegrationInputs in;
    in.rates = workingRateSet();
    in.stim = runStimulus();
    // Grid form (i_ModelInterface 1) uses the grid's states; otherwise the rate table's states
    // take part.
    in.takesPart = i_ModelInterface == 1 ? iSonoff : TkiSonoff;
    in.start = f_initialconditions;
    in.interval = adinterval;
    in.length = ul_length;
    in.adaptive = i_IntegrateMonteCarlo == 2;
    in.step = f_fracstep;
    in.stepControl = f_integrationsteps;
    in.quiet = WAVEFORMFITTING != 0;
    // While waveform fitting no callback is passed, so the engine panel is not touched during
    // fits.
    in.stepHalved = in.quiet ? nullptr : showHalvedStep;
    in.y = y;
    in.times = fp_x;
    return in;
}

namespace {

// A failed integration that a rate too fast for the step explains names the
// rate in its error message (the adaptive method's smallest step is a
// hundredth of the interval; the fixed step is the one it failed at).
void nameRateTooFast(IntegrationOutcome& out) {
    const bool adaptive = i_IntegrateMonteCarlo == 2;
    // Example: adaptive with adinterval 0.1 gives 0.001; fixed with a failing step of 0.05 and
    // adinterval 0.1 gives 0.05.
    const double stepMs = adaptive ? 0.01 * static_cast<double>(adinterval)
                                   : std::min(static_cast<double>(out.step), static_cast<double>(adinterval));
    const std::string why = tooFastForIntegration(adaptive, stepMs);
    if (why.empty()) return;
    // The explanation goes to the failure text when there is one. Otherwise it goes to the latest
    // "! Integration Error" warning, and failing that a new warning of that title is added.
    if (!out.failure.title.empty()) {
        out.failure.text += "\n" + why;
        return;
    }
    for (auto it = out.warnings.rbegin(); it != out.warnings.rend(); ++it)
        if (it->title == "! Integration Error") {
            it->text += "\n" + why;
            return;
        }
    out.warnings.push_back({"! Integration Error", why});
}

}  // namespace

IntegrationResult RK() {
    RK5_DATA = 0;
    // A run that ends before integrating leaves every row cleared.
    struct ClearUnlessRun {
        // Its destructor clears the occupancy rows on every early return (Failed or Declined) that
        // happens before the integration starts.
        bool ran = false;
        ~ClearUnlessRun() {
            if (!ran) clearOccupancyRows(y, ul_length);
        }
    } clearUnlessRun;
    if (i_ModelInterface == 1) {
        if (runReadsPanels()) {
            GetKValues();
            GetModValues();
        }
        kload();
    }
    f_fracstep = f_integrationsteps;  // the fixed-step control, read by GetModValues
    // The floor keeps the adinterval / f_fracstep ratio below finite.
    if (f_fracstep < 1e-8f) f_fracstep = 1e-8f;
    if (!runRatesUsable()) return IntegrationResult::Failed;

    // Example: adinterval 0.1 and step 0.005 give a ratio of 20. With ul_length 30000 under method
    // 0, that asks first; declining returns Declined with the rows cleared.
    if (!WAVEFORMFITTING && NUMRETRY != 0 && adinterval / f_fracstep > 10.0f && ul_length > 20000 &&
        i_IntegrateMonteCarlo == 0) {
        if (ui::confirmPopup("! Slow Integration",
                             "Do you want to integrate equations with this fine an integration step, "
                             "which could take some time?") == 0)
            return IntegrationResult::Declined;
    }
    if (i_IntegrateMonteCarlo == 2) {
        // The adaptive precision replaces the fixed step only after the slow-run check, so that
        // check never applies to method 2.
        f_fracstep = f_integrationsteps_RK5;  // the adaptive precision control
        if (f_fracstep < 1e-9f) f_fracstep = 1e-9f;
    }
    // Set before integrating, so rows the integration filled are not cleared on return.
    clearUnlessRun.ran = true;
    IntegrationOutcome out = integrate(integrationInputs());
    // (An integration that memory ended failed for want of memory, not for
    // a rate.)
    if (out.result == IntegrationResult::Failed && !out.failure.memory && !WAVEFORMFITTING) nameRateTooFast(out);
    f_fracstep = out.step;
    RK5_DATA = out.rk5Data;
    RK5_delay = out.rk5Delay;

    if (i_IntegrateMonteCarlo != 2) {
        // Only the fixed method reports retries, a failure flag and an adjusted step control back
        // into the globals.
        NUMRETRY = out.retries;
        SIMULATIONFAILED = out.failed ? 1 : 0;
        f_integrationsteps = out.stepControl;
        if (SIMULATIONFAILED && !WAVEFORMFITTING) engineShowFixedStep(f_fracstep);
        showWarnings(out.warnings);
        PlotMainPanel(runReplacesGraph());
        runTraceDrawn();
    } else {
        // A negative point count leaves RKnumpts as it was.
        if (out.points >= 0) RKnumpts = out.points;
        showWarnings(out.warnings);
        if (out.precisionReduced && !WAVEFORMFITTING) engineShowAdaptivePrecision(f_fracstep);
        // The adaptive method plots only when it produced data.
        if (RK5_DATA != 0) {
            PlotMainPanel(runReplacesGraph());
            runTraceDrawn();
        }
    }
    // The failure, if any, is shown after the ordinary warnings.
    if (!out.failure.title.empty()) showWarnings({out.failure});
    return out.result;
}

int FxnFracIntStep(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                   int /*eventData2*/) {
    if (event == ui::EVENT_RIGHT_CLICK)
        ui::messagePopup("? Help",
                         "4th order Runga Kutta: Fraction to multiply ADinterval by for step size. \n5th Order "
                         "Runga Kutta: precision desired in solution (units of prob.).");
    return 0;
}
UI_CALLBACK(FxnFracIntStep);

}  // namespace ivale
