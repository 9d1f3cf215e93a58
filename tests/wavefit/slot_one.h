// Slot 1 as a user leaves it after loading a recording and its stimulus:
// the caller writes the samples (fp_output_fit[1], fp_conc_fit[1]) at the
// settings' interval.
#pragma once

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/sim_settings.h"
#include "shared/panels.h"
#include "shared/wavefit_state.h"
#include "wavefit/slot_loading.h"

namespace ivale::testing {

// Slot 1 holds `samples` of data and of stimulus, both switches on, at the
// interval of the trace settings.
inline void takeSlotOne(int samples) {
    slotDataWritten[1] = slotStimWritten[1] = true;
    FitDataLength[1] = FitStimLength[1] = samples;
    FITDATATRACE[1] = 1;
    i_numcurves_to_fit[1] = 1;
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    recountSlots();
    fitdataadinterval = fitstimadinterval = adinterval;
}

}  // namespace ivale::testing
