/*
 * Smooths a trace in place with a Gaussian low-pass filter. makeGaussKernel turns a cut-off and a
 * sample interval into half of a symmetric kernel, and applyGaussKernel runs it over the samples.
 * GaussianFilter ties both to adinterval and ul_length and turns each refused case into a warning.
 * A kernel must come from makeGaussKernel, which keeps halfWidth within the ring that
 * applyGaussKernel uses.
 */
#include "core/gaussian_filter.h"

#include <cmath>

#include "core/shared_state.h"
#include "platform/ui/ui.h"

namespace ivale {

GaussKernelStatus makeGaussKernel(float fc, float dt, GaussKernel& kernel) {
    kernel = GaussKernel{};
    if (!(fc > 0.0f) || !std::isfinite(fc)) return GaussKernelStatus::BadCutoff;
    if (!(dt > 0.0f) || !std::isfinite(dt)) return GaussKernelStatus::BadInterval;
    // cut-off as a fraction of the sampling frequency
    float fn = fc / (1.0f / dt);
    kernel.aliasing = fn > 0.5f;
    // 0.132505 = sqrt(ln 2) / (2 pi): sigma of the impulse response whose
    // transfer function is 1/sqrt(2) at fn
    float sigma = 0.132505f / fn;
    kernel.sigma = sigma;
    // A narrow impulse gets a three-term kernel whose weights sum to 1. For example, fn = 0.25
    // gives sigma 0.530, a[1] 0.140 and a[0] 0.719.
    if (sigma < 0.62f) {
        float a1 = sigma * sigma / 2.0f;
        kernel.a[0] = 1.0f - 2.0f * a1;
        kernel.a[1] = a1;
        kernel.halfWidth = 1;
        kernel.threeTerm = true;
        return GaussKernelStatus::Ok;
    }
    float width = 4.0f * sigma;
    // This test comes before the conversion to int, so an oversized width never reaches floatint.
    if (!(width < 2.0f * GAUSS_MAX_HALFWIDTH)) return GaussKernelStatus::TooHeavy;
    int nc = floatint(width);
    if (nc > GAUSS_MAX_HALFWIDTH) return GaussKernelStatus::TooHeavy;
    kernel.halfWidth = nc;
    kernel.a[0] = 1.0f;
    // Starting the sum at half the centre weight makes 2 * sum equal to a[0] plus both wings, so
    // the normalised weights sum to 1.
    float sum = 0.5f;
    for (int i = 1; i <= nc; ++i) {
        kernel.a[i] = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        sum += kernel.a[i];
    }
    float norm = 2.0f * sum;
    for (int i = 0; i <= nc; ++i) kernel.a[i] /= norm;
    return GaussKernelStatus::Ok;
}

void applyGaussKernel(float* x, int length, const GaussKernel& kernel) {
    const int nc = kernel.halfWidth;
    if (nc < 1 || length <= 0) return;
    // The ring holds the last nc results, so each write to x lags nc samples behind. When sample j
    // is summed, x[j-nc..j+nc] is therefore still unfiltered.
    std::array<float, GAUSS_MAX_HALFWIDTH> ring{};
    for (int j = 0; j < length; ++j) {
        // The first and last nc samples lack a full window and keep their values. When length is
        // below 2*nc+1, nothing changes at all.
        const bool filtered = j >= nc && j < length - nc;
        float s = 0.0f;
        if (filtered)
            for (int k = j - nc; k <= j + nc; ++k) s += x[k] * kernel.a[k > j ? k - j : j - k];
        const int slot = j % nc;
        // sample j - nc takes the value saved nc steps ago (its filtered value,
        // or its own value near the start); only then may it change
        if (j >= nc) x[j - nc] = ring[slot];
        ring[slot] = filtered ? s : x[j];
    }
    // the last nc samples were never overwritten: they keep their values
}

int GaussianFilter(float* x, float fc) {
    // During waveform fitting the popups are dropped, but the return value still reports 0 for not
    // filtered and 1 for filtered.
    const bool quiet = WAVEFORMFITTING != 0;
    auto warn = [quiet](const char* text) {
        if (!quiet) ui::messagePopup("! Warning", text);
    };
    GaussKernel kernel;
    switch (makeGaussKernel(fc, adinterval, kernel)) {
        case GaussKernelStatus::BadCutoff:
            warn("Filter cut-off frequency must be above 0 kHz; trace not filtered.");
            return 0;
        case GaussKernelStatus::BadInterval:
            warn("Sample interval must be above 0 ms; trace not filtered.");
            return 0;
        case GaussKernelStatus::TooHeavy:
            warn("Requested filtering is too heavy; too many points to filter.");
            return 0;
        case GaussKernelStatus::Ok:
            break;
    }
    if (kernel.aliasing) warn("Aliasing in data record at selecting filter frequency.");
    const int length = ul_length;
    // A wide kernel needs at least 2*halfWidth + 10 samples; the three-term kernel is exempt from
    // this test.
    if (!kernel.threeTerm && 2 * kernel.halfWidth + 10 > length) {
        warn("Requested filtering is too light; too few points to filter.");
        return 0;
    }
    if (length <= 0) return 1;
    applyGaussKernel(x, length, kernel);
    return 1;
}

}  // namespace ivale
