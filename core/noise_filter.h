// Added noise and the noise/filter panel with its main-panel mirrors.
#pragma once

namespace ivale {

// Filters x[0 .. ul_length-1] in place at cut-off fc (kHz) and sample interval
// adinterval (ms) with the Gaussian filter: a stimulus profile, on the
// settings' grid. Refusals leave x unchanged and are told in a popup (none
// while WAVEFORMFITTING is set). Returns 1 when the trace was filtered.
int GaussianFilter(float* x, float fc);
// The same filter on the trace held (fp_output), at its own length and
// sample interval (held_trace.h).
int filterTrace(float fc);

// x[0..n-1] += a uniform deviate of width 1 centred on `mean`.
void addRectangularNoise(float* x, int n, float mean);
// x[0..n-1] += sd * a standard normal deviate + mean.
void addGaussianNoise(float* x, int n, float sd, float mean);

// Tools/Filter menu item: fills and shows the noise/filter panel.
void FxnGaussNoise(int menuBar, int menuItem, void* callbackData, int panel);

int FxnRectNoise(int, int, int, void*, int, int);
int FxnCreateGaussNoise(int, int, int, void*, int, int);
int FxnApplyFilter(int, int, int, void*, int, int);
int FxnFilterButton(int, int, int, void*, int, int);
int FxnDoneFilter(int, int, int, void*, int, int);
int FxnFc(int, int, int, void*, int, int);
int FxnAutoFc(int, int, int, void*, int, int);
int FxnAutoFilter(int, int, int, void*, int, int);
int FxnNoiseSTD(int, int, int, void*, int, int);
int FxnAutoNoise(int, int, int, void*, int, int);
int FxnNoiseMean(int, int, int, void*, int, int);
int FxnAmpSTD(int, int, int, void*, int, int);

}  // namespace ivale
