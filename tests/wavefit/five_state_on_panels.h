// The five-state scheme (five_state_scheme.h) on the program's panels, as a
// user leaves them before pressing Fit rates.
#pragma once

#include "core/settings_panels.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/five_state_scheme.h"
#include "wavefit/fit_display.h"

namespace ivale::testing {

// The random stream of run `start`, the scheme's start rates `start` in the
// model, the settings and the rates shown on the main panel and the fitting
// panel opened with the fit settings in place (write the scheme and change
// its settings first).
inline void showFiveStateStart(int start) {
    useRunSeeds(start);
    double rates[FIVE_STATE_RATES];
    fiveStateStart(start, rates);
    setFiveStateRates(rates);
    SetModValues();
    SetKValues();
    SetupModel();
    SetupFittingPanel();
}

}  // namespace ivale::testing
