// Routines of other fits and panels that the curve fits call.
#pragma once

namespace ivale {

// Writes the variance and spectrum fit settings back to their panels.
void SetVarianceFitValues();

// The variance panel's baseline-variance switch and the spectrum panel's
// two-component switch, read when a fit of their context starts; the value
// given is returned while the panel is not loaded.
int readBaseVarFitSwitch(int current);
int readTwoLorentzianSwitch(int current);

}  // namespace ivale
