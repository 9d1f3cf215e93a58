/*
 * Picks the stimulus a run reads from a single file-local flag.
 */
#include "shared/run_stimulus.h"

#include "shared/traces.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {
bool fitTrialRuns = false;
}  // namespace

StimulusRows runStimulus() { return fitTrialRuns ? fp_fitstim : fp_stim; }

// Keeping the prior flag lets nested guards unwind: when an inner one ends, the outer one stays in
// force.
FitStimulusInForce::FitStimulusInForce() : before_(fitTrialRuns) { fitTrialRuns = true; }
FitStimulusInForce::~FitStimulusInForce() { fitTrialRuns = before_; }

}  // namespace ivale
