// Routines of other fits and panels that the simplex engine calls.
#pragma once

namespace ivale {

// Objective of the dwell-time likelihood fit (code 8) for one column.
void sc_sumofsquares(int column);
// Objective of the waveform fit (code 10) for one column.
void wave_sumofsquares(int column);
// Writes the variance and spectrum fit settings back to their panels.
void SetVarianceFitValues();

// The variance panel's baseline-variance switch and the spectrum panel's
// two-component switch, read when a fit of their context starts; the value
// given is returned while the panel is not loaded.
int readBaseVarFitSwitch(int current);
int readTwoLorentzianSwitch(int current);

}  // namespace ivale
