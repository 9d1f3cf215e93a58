// The integration of a simulation run (methods 0 and 2): `RK` reads the model
// and the integration controls, asks before a slow integration, integrates
// (engine/runge_kutta.h), shows what the integration changed and warned, and
// plots the run.
#pragma once

#include "engine/runge_kutta.h"

namespace ivale {

// The integration's inputs from the program's state as it stands: the
// working set, fp_stim, the states of the active form (grid `iSonoff`, table
// `TkiSonoff`), f_initialconditions, adinterval, ul_length, the method
// (i_IntegrateMonteCarlo 2: adaptive), f_fracstep, f_integrationsteps,
// WAVEFORMFITTING, and y and fp_x for the result.
IntegrationInputs integrationInputs();

// One integration for the simulation run (methods 0 and 2).
IntegrationResult RK();

// Right-click help of the integration-step controls.
int FxnFracIntStep(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
