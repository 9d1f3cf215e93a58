// Butterworth filtering of the trace for the variance and spectrum panels.
#pragma once

namespace ivale {

// Rebuilds d_output, d_filter and f_filter from fp_output: an order-8
// high-pass at d_BW_highpass, then, with the spectrum panel's low-pass switch
// on, an order-8 band-pass up to d_BW_lowpass; redraws both data graphs.
// Does nothing while DATAPRESENT is 0.
void BW_bandpass_filter();
// Runs the filters that made f_filter at its last rebuild (the same corners;
// a stage that refused its corners left out) over the n samples of x, in
// place, from rest.
void filterAsTheTrace(double* x, int n);
// The high-pass corner (Hz) of the last rebuild; 0 when it was refused.
double lastHighPassCorner();

}  // namespace ivale
