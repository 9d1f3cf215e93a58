// The stimulus protocol's globals (with the automatic step's filter). Their one writer is the protocol's owner
// (core/stimulus_protocol.cpp); every other file reads them.
#include "shared/interface_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"

namespace ivale {

float fp_stim[NUM_STIM_PROFILES][MAXDATAPTS];
int STIM_MODE = 0;
int STIMULUS_PRESENT = 0;
int STIMULUS_PROFILE_LOADED = 0;
char stimulusfilename[PATH_BUFFER_SIZE];
int autofilter = 0;
float LPFilterCutoff = 1.0f;

}  // namespace ivale
