#include "shared/panel_hooks.h"

namespace ivale {

void (*getAnValuesHook)() = nullptr;
void (*getWaveFitValuesHook)() = nullptr;
void (*updateWaveFittingPanelHook)() = nullptr;
void (*stimulusGridHook)() = nullptr;

}  // namespace ivale
