// A copy of what a waveform fit must leave as it found it when it is
// refused, stopped or fits nothing: the model and every setting (as the
// parameter file they make, from the globals and from the panels read back),
// the working stimulus, the trace with its grid and the slots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/model_state.h"
#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/parameter_commands.h"
#include "model/grid_model.h"
#include "ratetable/rate_table.h"
#include "shared/wavefit_state.h"

namespace ivale::wavefittest {

struct FitCopy {
    std::string settings;   // the parameter file of the globals
    std::string shown;      // ... once the model and settings panels are read back
    std::vector<float> slotSamples, stimulus, trace;
    std::vector<int> flags;
    HeldTrace held;   // the interval and length of the trace

    static FitCopy take() {
        FitCopy c;
        std::string error;
        EXPECT_TRUE(paramfile::formatParameterFile(c.settings, error)) << error;
        GetKValues();
        GetTableKValues();
        GetModValues();
        EXPECT_TRUE(paramfile::formatParameterFile(c.shown, error)) << error;
        const int length = std::clamp(ul_length, 0, 20000);
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            c.flags.insert(c.flags.end(), {FITDATATRACE[n], i_numcurves_to_fit[n], FitDataLength[n], FitStimLength[n]});
            const int samples = std::clamp(std::max(FitDataLength[n], FitStimLength[n]), 0, 20000);
            c.slotSamples.insert(c.slotSamples.end(), fp_output_fit[n], fp_output_fit[n] + samples);
            for (int r = 0; r < NUM_STIM_PROFILES; ++r)
                c.slotSamples.insert(c.slotSamples.end(), fp_conc_fit[n][r], fp_conc_fit[n][r] + samples);
        }
        for (int r = 0; r < NUM_STIM_PROFILES; ++r)
            c.stimulus.insert(c.stimulus.end(), fp_stim[r], fp_stim[r] + length + 100);
        c.trace.assign(fp_output, fp_output + length);
        c.held = heldTrace();
        c.flags.insert(c.flags.end(), {STIM_MODE, ul_length, WAVEFORM_NORMALIZED, WAVEFORMFITTING});
        return c;
    }
};

// Compares part by part, so that a failure says which part changed.
inline void expectUnchanged(const FitCopy& before, const FitCopy& after) {
    EXPECT_EQ(before.settings, after.settings) << "the model or a setting changed";
    EXPECT_EQ(before.shown, after.shown) << "a panel shows another model or setting";
    EXPECT_EQ(before.flags, after.flags) << "a slot, the stimulus mode or the record length changed";
    EXPECT_TRUE(before.slotSamples == after.slotSamples) << "a slot's recording or stimulus changed";
    EXPECT_TRUE(before.stimulus == after.stimulus) << "the working stimulus changed";
    EXPECT_TRUE(before.trace == after.trace) << "the trace changed";
    EXPECT_EQ(before.held.held, after.held.held) << "the trace's grid changed";
    EXPECT_EQ(before.held.grid.interval, after.held.grid.interval) << "the trace's interval changed";
    EXPECT_EQ(before.held.grid.length, after.held.grid.length) << "the trace's length changed";
}

}  // namespace ivale::wavefittest
