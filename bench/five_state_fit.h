// The five-state scheme (tests/wavefit/five_state_scheme.h) set for a
// waveform rate fit, for the benchmarks that time its long fit with the
// program's panels in place.
#pragma once

#include "core/startup.h"
#include "shared/fit_state.h"
#include "shared/wavefit_state.h"
#include "tests/wavefit/five_state_scheme.h"
#include "wavefit/fit_command_steps.h"

namespace ivale::benchfit {

// The shared state as start-up leaves it, then the scheme, its recording in
// slot 1 and the fit settings, the rate fit chosen and its working stimulus
// prepared (the model holds the true rates: put the start rates in next).
inline void setFiveStateRateFit() {
    initSharedState();
    resetWaveFitSettings();
    testing::writeFiveStateScheme();
    expmodel = 10;
    FITRATE = 1;
    FITSTIM = 0;
    prepareWorkingStimulus();
}

}  // namespace ivale::benchfit
