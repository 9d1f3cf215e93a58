// Minimal stand-ins for routines that other parts of the program own (see
// core/standins.h). Each one is deleted when the real routine lands.
#include "core/standins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "core/interface_state.h"
#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"

namespace ivale {

namespace {
bool confirmQuit() { return ui::confirmPopup("", "Are you ready to exit Ionvale ?") == 1; }
}  // namespace

// Stands in for the main window's panel callback: the close event asks to quit.
int FxnPanel(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
             int /*eventData2*/) {
    if (event == ui::EVENT_CLOSE && confirmQuit()) ui::quitUserInterface(0);
    return 0;
}
UI_CALLBACK(FxnPanel);

// Stands in for the quit menu command.
void ShutDown(int /*menuBar*/, int /*menuItem*/, void* /*callbackData*/, int /*panel*/) {
    if (confirmQuit()) ui::quitUserInterface(0);
}
UI_MENU_CALLBACK(ShutDown);


// ---- Stand-ins for the wave-average panel. Each does nothing: the settings
// stay as they are and nothing is drawn until the panel lands.
void SetWaveValues() {}
void GetWaveValues() {}
void WaveRescale() {}
void plotwaveanalysis() {}

}  // namespace ivale
