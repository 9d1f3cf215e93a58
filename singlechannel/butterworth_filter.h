// Butterworth filtering of the trace for the variance and spectrum panels.
#pragma once

namespace ivale {

// Rebuilds d_output, d_filter and f_filter from fp_output: an order-8
// high-pass at d_BW_highpass, then, with the spectrum panel's low-pass switch
// on, an order-8 band-pass up to d_BW_lowpass; redraws both data graphs.
// Does nothing while DATAPRESENT is 0.
void BW_bandpass_filter();

}  // namespace ivale
