// Zero-phase Gaussian low-pass filter of a float trace, in place.
#pragma once

#include <array>

#include "engine/warnings.h"

namespace ivale {

constexpr int GAUSS_MAX_HALFWIDTH = 1000;

enum class GaussKernelStatus {
    Ok,
    BadCutoff,    // cut-off zero, negative or not a number
    BadInterval,  // sample interval zero, negative or not a number
    TooHeavy,     // half-width above GAUSS_MAX_HALFWIDTH samples
};

// Kernel a[0..halfWidth] with a[0] + 2 (a[1] + .. + a[halfWidth]) = 1.
struct GaussKernel {
    std::array<float, GAUSS_MAX_HALFWIDTH + 1> a{};
    int halfWidth = 0;
    float sigma = 0.0f;      // standard deviation of the impulse response, samples
    bool aliasing = false;   // cut-off above half the sampling frequency
    bool threeTerm = false;  // narrow kernel (sigma < 0.62): no length test applies
};

// Builds the kernel for cut-off fc (kHz) at sample interval dt (ms).
GaussKernelStatus makeGaussKernel(float fc, float dt, GaussKernel& kernel);

// Convolves x[0..length-1] in place with the kernel; the first and last
// halfWidth samples keep their values. Each filtered sample is the sum, in
// double, of the unfiltered values times the kernel. Kernels of at least
// gaussFftMinHalfWidth samples on each side are applied through the Fourier
// transform, which gives the same sums to within rounding; narrower ones, or
// all when it is 0, directly.
void applyGaussKernel(float* x, int length, const GaussKernel& kernel);
extern int gaussFftMinHalfWidth;

struct GaussFilterResult {
    bool filtered = false;
    Warnings warnings;  // refusals, and aliasing
};
// Filters x[0 .. length-1] in place at cut-off fc (kHz) and sample interval
// dt (ms). Refusals leave x unchanged and are told in the warnings.
GaussFilterResult gaussianFilter(float* x, int length, float fc, float dt);

}  // namespace ivale
