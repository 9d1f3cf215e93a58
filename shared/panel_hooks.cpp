#include "shared/panel_hooks.h"

namespace ivale {

void (*getAnValuesHook)() = nullptr;
void (*getWaveFitValuesHook)() = nullptr;
void (*updateWaveFittingPanelHook)() = nullptr;
void (*stimulusGridHook)() = nullptr;
void (*traceIntervalHook)() = nullptr;

}  // namespace ivale
