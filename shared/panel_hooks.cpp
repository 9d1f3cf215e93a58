/*
 * Hook pointers start null; callPanelHook skips each one until its subsystem binds it.
 */
#include "shared/panel_hooks.h"

namespace ivale {

void (*getAnValuesHook)() = nullptr;
void (*getWaveFitValuesHook)() = nullptr;
void (*updateWaveFittingPanelHook)() = nullptr;
void (*stimulusGridHook)() = nullptr;
void (*traceHeldHook)() = nullptr;
void (*qPanelGridHook)() = nullptr;

}  // namespace ivale
