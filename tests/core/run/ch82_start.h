// The start of the stimulus protocol tests: the published AChR-CH82 model
// chosen as a user does (automatic step of 1e-4 M on drug 1 from 2 to 22
// ms), stimulus files written for them, and the model's own response and
// stimulus put in slot 1 of the waveform fit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/stimulus_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/shared_state.h"
#include "shared/wavefit_state.h"
#include "tests/core/run/run_fixture.h"
#include "wavefit/fit_display.h"
#include "wavefit/slot_loading.h"

namespace ivale {

constexpr int CH82 = 100;   // its code in the published-model list

// A binary stimulus file of `n` samples per profile at `interval` ms whose
// drug-1 profile holds `amplitude` at samples from .. to - 1.
inline void writeStepFile(const std::string& path, float interval, std::int32_t n, int from, int to,
                          float amplitude) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&interval), 4);
    out.write(reinterpret_cast<const char*>(&n), 4);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        for (int i = 0; i < n; ++i) {
            const float v = p == 1 && i >= from && i < to ? amplitude : 0.0f;
            out.write(reinterpret_cast<const char*>(&v), 4);
        }
}

// The response just run and the stimulus it ran put in slot 1, as a user
// loads them from the files they were saved to; the fitting panel shows it.
inline void loadRunIntoSlotOne() {
    FxnClearWaveforms();
    const int n = std::min(ul_length, SLOT_SAMPLES);
    slotDataWritten[1] = slotStimWritten[1] = true;
    std::copy_n(fp_output, n, fp_output_fit[1]);
    for (int r = 0; r < NUM_STIM_PROFILES; ++r) std::copy_n(fp_stim[r], n, fp_conc_fit[1][r]);
    FitDataLength[1] = FitStimLength[1] = n;
    FITDATATRACE[1] = i_numcurves_to_fit[1] = 1;
    fitdataadinterval = fitstimadinterval = adinterval;
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
    ui::setCtrlVal(panelHandleFitData, FITDATA_DATAFILE1, "response.abf");
    ui::setCtrlVal(panelHandleFitData, FITDATA_STIMFILE1, "response.stm");
    recountSlots();
    SetupFittingPanel();
}

// Each test starts from the published AChR-CH82 model, autosave off, the
// main panel current; the panels it opens are closed after it.
class Ch82Start : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        AUTOSAVE = 0;
        copyToBuffer(currentpanel, "MN");
        choosePublishedModel(CH82);
        ASSERT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
        ASSERT_FLOAT_EQ(adinterval, 0.01f);
        ASSERT_EQ(autodrugvolt, 0);
        ui::test::clearPopups();
    }
    void TearDown() override {
        for (int panel : {panelHandleStim, panelHandleQ, panelHandleFitData, panelHandlePubMod, panelHandleDR})
            ui::hidePanel(panel);
        FxnClearWaveforms();
        ui::test::clearAnswers();
        RunFixture::TearDown();
    }
};

}  // namespace ivale
