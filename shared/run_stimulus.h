// The stimulus a run reads: the engine's rates, the output trace's voltage
// and the Q matrix all take it from here. It is the protocol in place
// (fp_stim), except during the trials of a waveform fit, which run on the
// fit's own working stimulus (fp_fitstim) and leave the protocol alone.
#pragma once

#include "engine/rate_matrix.h"

namespace ivale {

// The stimulus rows of the next run.
StimulusRows runStimulus();

// While one lives, runs read the fit's working stimulus (a trial of a
// waveform fit); the protocol in place is read again once it ends.
class FitStimulusInForce {
public:
    FitStimulusInForce();
    ~FitStimulusInForce();
    FitStimulusInForce(const FitStimulusInForce&) = delete;
    FitStimulusInForce& operator=(const FitStimulusInForce&) = delete;

private:
    bool before_;
};

}  // namespace ivale
