// Panel readers and redraws that code on a lower floor asks for: each panel's
// own subsystem binds its routine here when the program starts (a static
// registration beside the routine), so that the caller need not include it.
// An unbound hook does nothing.
#pragma once

namespace ivale {

// GetAnValues (analysis/analysis_panel.h): analysis panel -> globals.
extern void (*getAnValuesHook)();
// GetWaveFitValues (wavefit/wavefit_settings.h): waveform-fitting panel -> globals.
extern void (*getWaveFitValuesHook)();
// UpdateWaveFittingPanel (wavefit/fit_display.h): redraws the waveform-fitting panel.
extern void (*updateWaveFittingPanelHook)();
// prepareRunStimulus (core/stimulus_protocol.h): the stimulus for the current
// sample grid (the automatic step keeps its times) and the stimulus panel,
// when shown, redrawn; called whenever the graphs' time axes follow the grid.
extern void (*stimulusGridHook)();
// showTraceHeld (analysis/analysis_panel.h): the window lengths of the
// analysis and wave-average panels (held in samples) shown again in ms of the
// trace held, so that the next reading of the boxes keeps them, and the
// analysis panel's fit readouts emptied (they were fitted to another trace);
// called whenever a trace is held, released or put back.
extern void (*traceHeldHook)();
// showQPanelAgain (core/q_panel.h): the Q panel, when shown, solved again
// at the time it shows on the new sample grid; called after the stimulus
// followed the grid.
extern void (*qPanelGridHook)();

inline void callPanelHook(void (*hook)()) {
    if (hook) hook();
}

}  // namespace ivale
