#include "engine/gaussian_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/fft.h"
#include "engine/random_numbers.h"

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
    if (sigma < 0.62f) {
        float a1 = sigma * sigma / 2.0f;
        kernel.a[0] = 1.0f - 2.0f * a1;
        kernel.a[1] = a1;
        kernel.halfWidth = 1;
        kernel.threeTerm = true;
        return GaussKernelStatus::Ok;
    }
    float width = 4.0f * sigma;
    if (!(width < 2.0f * GAUSS_MAX_HALFWIDTH)) return GaussKernelStatus::TooHeavy;
    int nc = floatint(width);
    if (nc > GAUSS_MAX_HALFWIDTH) return GaussKernelStatus::TooHeavy;
    kernel.halfWidth = nc;
    kernel.a[0] = 1.0f;
    float sum = 0.5f;
    for (int i = 1; i <= nc; ++i) {
        kernel.a[i] = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        sum += kernel.a[i];
    }
    float norm = 2.0f * sum;
    for (int i = 0; i <= nc; ++i) kernel.a[i] /= norm;
    return GaussKernelStatus::Ok;
}

namespace {

// Filtered range of a trace: samples nc .. length - nc - 1.
constexpr int DIRECT_BLOCK = 512;

// Direct form, in place: the outputs of a block of samples are summed side by
// side (each one over its kernel in increasing order, in double), from the
// unfiltered values; the unfiltered values of the last nc samples before the
// block are kept in `history`, since the previous block has overwritten them.
void applyDirect(float* x, int length, const GaussKernel& kernel) {
    const int nc = kernel.halfWidth;
    const int taps = 2 * nc + 1;
    std::vector<float> window(static_cast<std::size_t>(DIRECT_BLOCK + 2 * nc));
    std::vector<double> acc(DIRECT_BLOCK);
    std::vector<double> weight(static_cast<std::size_t>(taps));
    for (int m = 0; m < taps; ++m) weight[m] = kernel.a[m > nc ? m - nc : nc - m];
    const int first = nc, end = length - nc;  // filtered samples first .. end - 1
    // window[i] holds the unfiltered x[j0 - nc + i]
    std::copy(x, x + nc, window.begin());
    for (int j0 = first; j0 < end; j0 += DIRECT_BLOCK) {
        const int count = std::min(DIRECT_BLOCK, end - j0);
        std::copy(x + j0, x + j0 + count + nc, window.begin() + nc);
        std::fill(acc.begin(), acc.begin() + count, 0.0);
        for (int m = 0; m < taps; ++m) {
            const double a = weight[m];
            const float* w = window.data() + m;
            for (int i = 0; i < count; ++i) acc[i] += w[i] * a;
        }
        // keep the unfiltered values the next block starts with, then write
        std::copy(window.begin() + count, window.begin() + count + nc, window.begin());
        for (int i = 0; i < count; ++i) x[j0 + i] = static_cast<float>(acc[i]);
    }
}

// Convolution by the Fourier transform (overlap-save), in place. Blocks of M
// samples give M - 2 nc outputs each; two blocks go through one complex
// transform (one as the real, one as the imaginary part), since the kernel's
// spectrum is real (the kernel is symmetric). The trace is taken relative to
// its first sample, whose share, times the kernel's sum, is added back, so
// that rounding follows the trace's variation rather than its level.
void applyFft(float* x, int length, const GaussKernel& kernel) {
    const int nc = kernel.halfWidth;
    int m = 1024;
    while (m < 8 * nc) m <<= 1;
    const Fft fft(m);
    const int outputs = m - 2 * nc;  // per block
    const double scale = 1.0 / m;
    // the kernel's spectrum, in the transform's order
    std::vector<double> hr(m, 0.0), hi(m, 0.0);
    double kernelSum = kernel.a[0];
    hr[0] = kernel.a[0];
    for (int i = 1; i <= nc; ++i) {
        hr[i] = hr[m - i] = kernel.a[i];
        kernelSum += 2.0 * kernel.a[i];
    }
    fft.forward(hr.data(), hi.data());
    for (int f = 0; f < m; ++f) hr[f] *= scale;

    const double level = x[0];
    const int first = nc, end = length - nc;  // filtered samples first .. end - 1
    std::vector<double> re(m), im(m);
    std::vector<float> history(x, x + nc);  // unfiltered x[j0 - nc .. j0 - 1]
    for (int j0 = first; j0 < end; j0 += 2 * outputs) {
        // two blocks of m unfiltered samples from j0 - nc and j0 + outputs - nc,
        // relative to the level, zero past the end of the trace
        for (int i = 0; i < nc; ++i) re[i] = history[i] - level;
        for (int i = nc; i < m; ++i) {
            const long t = static_cast<long>(j0) - nc + i;
            re[i] = t < length ? x[t] - level : 0.0;
        }
        for (int i = 0; i < m; ++i) {
            const long t = static_cast<long>(j0) + outputs - nc + i;
            im[i] = t < length ? x[t] - level : 0.0;
        }
        fft.forward(re.data(), im.data());
        for (int f = 0; f < m; ++f) {
            re[f] *= hr[f];
            im[f] *= hr[f];
        }
        fft.inverse(re.data(), im.data());
        const int count = std::min(2 * outputs, end - j0);
        const int next = j0 + count;
        if (next < end)
            for (int i = 0; i < nc; ++i) history[i] = x[next - nc + i];
        for (int i = 0; i < count; ++i) {
            const double v = i < outputs ? re[nc + i] : im[nc + i - outputs];
            x[j0 + i] = static_cast<float>(v + level * kernelSum);
        }
    }
}

}  // namespace

int gaussFftMinHalfWidth = 12;

void applyGaussKernel(float* x, int length, const GaussKernel& kernel) {
    const int nc = kernel.halfWidth;
    if (nc < 1 || length <= 2 * nc) return;
    if (gaussFftMinHalfWidth > 0 && nc >= gaussFftMinHalfWidth)
        applyFft(x, length, kernel);
    else
        applyDirect(x, length, kernel);
}

GaussFilterResult gaussianFilter(float* x, int length, float fc, float dt) {
    GaussFilterResult result;
    auto warn = [&result](const char* text) { result.warnings.push_back({"! Warning", text}); };
    GaussKernel kernel;
    switch (makeGaussKernel(fc, dt, kernel)) {
        case GaussKernelStatus::BadCutoff:
            warn("Filter cut-off frequency must be above 0 kHz; trace not filtered.");
            return result;
        case GaussKernelStatus::BadInterval:
            warn("Sample interval must be above 0 ms; trace not filtered.");
            return result;
        case GaussKernelStatus::TooHeavy:
            warn("Requested filtering is too heavy; too many points to filter.");
            return result;
        case GaussKernelStatus::Ok:
            break;
    }
    if (kernel.aliasing) warn("Aliasing in data record at selecting filter frequency.");
    if (!kernel.threeTerm && 2 * kernel.halfWidth + 10 > length) {
        warn("Requested filtering is too light; too few points to filter.");
        return result;
    }
    result.filtered = true;
    if (length <= 0) return result;
    applyGaussKernel(x, length, kernel);
    return result;
}

}  // namespace ivale
