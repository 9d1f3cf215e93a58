// The settings panels' sections of the parameter file: the run settings, the
// noise and sampling settings, the stimulus and the multi-stimulus table.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// "[QMatrixMonteCarlo,...]": method, passes, record length, interval, events,
// open and start state, subunits, units, display and saving flags; then the
// "[extra storage space]" header with the integration steps and temperature.
void runSettings(LayoutBuilder& b, int version);
// The equilibrium flags, noise and filter settings, the reserved lines, and
// "[adinterval,conductance,voltage,vrev,valence,kzero]".
void noiseAndSampling(LayoutBuilder& b, int version);
// "[Stimulus: Mode,AutoStep,ManualStep,Exp,Fc,pole,autofilt]".
void stimulusSettings(LayoutBuilder& b, int version);
// "[Multi-stimulus file voltage / concentration parameters]": 49 sweeps.
void multiStimulusTable(LayoutBuilder& b, int version);

}  // namespace ivale::paramfile
