// Power-spectrum analysis (spectrum panel) and its Lorentzian fits.
#pragma once

namespace ivale {

struct CurveFit;

// Power-of-two test of a point count: returns 1.0 when value is a power of
// two of at least 2 (value is then left at 1.0); otherwise value and the
// result become the largest power of two not above it (1 below 2), after the
// "! Error" popup when message is set.
float isitpow2(float& value, char message);

// In-place radix-2 FFT of n complex points data[1..2n] (real, imaginary
// pairs; n a power of two): sign +1 gives X_j = sum x_k exp(+2 pi i j k / n),
// -1 the unnormalised inverse. The program's one transform (engine/fft.h),
// in double precision.
void four1(float* data, int n, int sign);

// Averaged periodogram of K pairs of overlapping, Bartlett-windowed segments
// of 2M samples (Welch's method), the mean of the (2K + 1) M samples from
// data[start] removed: adds the one-sided spectral density (trace units
// squared x s) at frequencies (j - 1) / (2 M adinterval) into p[1..M]. The
// caller makes sure data holds (2K + 1) M samples from start.
void spectrum(const float* data, int start, float* p, int M, int K, int overlap);

// Number of samples the estimator reads for M points and K segments.
inline long long spectrumSamples(int M, int K) { return (2LL * K + 1) * M; }

// Fills fitarray and `fit` (context -8) from the spectrum chosen on the
// display selector (points 2 to M - 1, or those strictly between the fit
// graph's cursors), takes the seeds and builds the starting simplex;
// nothing without spectral data.
void specloadfitarray(CurveFit& fit);

// Redraws the spectrum of the display selector on the fit graph.
void plotSelectedSpectrum();
// The display selector's spectrum (1 signal, 2 baseline, 3 difference or
// loaded), or null for another value.
const float* selectedSpectrum();

}  // namespace ivale
