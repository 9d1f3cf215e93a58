// Preparing the recordings of the trace slots for a waveform fit: the slot
// completeness check, the slot fit arrays, the peak-order check and the
// normalisation of all recordings to the peak of slot 1.
#pragma once

namespace ivale {

// Slots whose stimulus toggle and data toggle disagree: "! Error" popup and
// both toggles off (the slot flags stay as they are).
void SetupFitWaveformLoad();
// Refreshes f_wavefitstartpos and fills rows 0 and 1 of the fit arrays of
// the slots in the fit.
void LoadWaveFitArrays();
// 1 when slot 1's peak, measured from its baseline and taken by its size, is
// at least that of every loaded slot in the fit; otherwise a popup and 0.
int check_peakfit_order();
// Normalises the recordings of all slots when the normalise toggle is on,
// keeping the divisor in f_wavenormscale.
void FitNormalize();
// Normalises slot N's recording, read after the others were normalised, as
// they were: less its own baseline, divided by f_wavenormscale.
void normaliseNewRecording(int n);

// Mean of slot N's recording over its baseline window (the samples of the
// window that lie inside the recording; 0 for an empty window).
float slotBaseline(int n);

}  // namespace ivale
