// Movers of the variance and spectrum panels and small display helpers they
// share with the panel commands.
#pragma once

namespace ivale {

// Spectrum panel (corners, G(0)s, spectral points, switches, filter corners)
// and variance panel (parabola and sublevel parameters) -> globals.
void GetVarianceFitValues();
// Globals -> both panels, with the Lorentzian time constants.
void SetVarianceFitValues();

// Time constant 1 / (2 pi fc) in ms of a corner frequency in kHz; 0 for a
// corner of 0.
double timeConstantOf(float cornerKHz);
// Colours the spectrum fit graph's range cursors by SPECTRALRANGE.
void showRangeCursors();
// Dims the second Lorentzian's boxes while TWOCOMPONENTLORENTZIAN is 0.
void dimSecondLorentzian();
// Dims the parabola's baseline-variance box while BASEVARFIT is 0.
void dimBaselineVariance();
// Shows p1 + p2 + p3 in the p-sum box.
void showPopenSum();

}  // namespace ivale
