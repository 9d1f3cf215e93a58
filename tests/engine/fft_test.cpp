// The one Fourier transform against a plain DFT, and the Gaussian filter
// that runs through it against its results before the transform was shared.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "engine/fft.h"
#include "engine/gaussian_filter.h"

namespace ivale {
namespace {

// Reference O(n²) transform with no scaling, so sign -1 gives the forward result and +1 gives n
// times the inverse. The product j·k is reduced mod n in long before it becomes an angle, so every
// angle stays below 2π and large products add no rounding.
std::vector<std::complex<double>> plainDft(const std::vector<std::complex<double>>& x, int sign) {
    const int n = static_cast<int>(x.size());
    std::vector<std::complex<double>> out(n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            out[j] += x[k] * std::polar(1.0, sign * 2.0 * std::numbers::pi * ((static_cast<long>(j) * k) % n) / n);
    return out;
}

TEST(Fft, ForwardAndInverseEqualAPlainDft) {
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // Power-of-two sizes only. Tolerances grow with n because each output sums n rounded terms.
    for (const int n : {4, 8, 64, 1024}) {
        std::vector<std::complex<double>> x(n);
        std::vector<double> re(n), im(n);
        for (int k = 0; k < n; ++k) {
            x[k] = {uniform(generator), uniform(generator)};
            re[k] = x[k].real();
            im[k] = x[k].imag();
        }
        const Fft fft(n);
        fft.forward(re.data(), im.data());
        // the forward transform leaves bit-reversed order
        std::vector<double> fr = re, fi = im;
        // Reorder works on copies, so re and im keep the bit-reversed layout that inverse reads
        // below.
        fft.reorder(fr.data(), fi.data());
        const auto expected = plainDft(x, -1);
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(fr[j], expected[j].real(), 1e-12 * n) << n << " " << j;
            EXPECT_NEAR(fi[j], expected[j].imag(), 1e-12 * n) << n << " " << j;
        }
        // the inverse takes bit-reversed order back to x times n
        fft.inverse(re.data(), im.data());
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k] / n, x[k].real(), 1e-14 * n);
            EXPECT_NEAR(im[k] / n, x[k].imag(), 1e-14 * n);
        }
    }
}

// The interleaved routine is 1-based: data[0] is unused, and point k sits at 2k+1 (real) and 2k+2
// (imaginary), hence 2n+1 floats. n = 1 checks the trivial size. Both signs are compared with
// plainDft of the same sign, so neither direction is normalised.
TEST(Fft, InterleavedSinglePrecisionEqualsAPlainDftBothWays) {
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (const int n : {1, 2, 4, 8, 512}) {
        for (const int sign : {1, -1}) {
            std::vector<float> data(2 * n + 1);
            std::vector<std::complex<double>> x(n);
            for (int k = 0; k < n; ++k) {
                data[2 * k + 1] = uniform(generator);
                data[2 * k + 2] = uniform(generator);
                x[k] = {data[2 * k + 1], data[2 * k + 2]};
            }
            fftInterleaved(data.data(), n, sign);
            const auto expected = plainDft(x, sign);
            // double arithmetic, each result rounded to float once
            for (int j = 0; j < n; ++j) {
                // Adding 1 keeps the tolerance absolute (1e-6) for outputs near zero and relative
                // for large ones.
                const double scale = std::abs(expected[j]) + 1.0;
                EXPECT_NEAR(data[2 * j + 1], expected[j].real(), 1e-6 * scale) << n << " " << sign << " " << j;
                EXPECT_NEAR(data[2 * j + 2], expected[j].imag(), 1e-6 * scale) << n << " " << sign << " " << j;
            }
        }
    }
}

TEST(GaussianFilter, WideKernelUnchangedThroughTheSharedTransform) {
    // A step with noise, filtered at 0.2 kHz at 0.01 ms (half-width 265
    // samples, through the transform); the values the filter gave with its
    // own transform, to single-precision rounding.
    const int length = 20000;
    std::vector<float> x(length);
    unsigned state = 777u;
    // A fixed unsigned recurrence wraps the same way on every platform, so the input does not
    // depend on a library's generator. Sixteen bits over 65536 give noise in [0, 1) on a step of 1
    // after the first third.
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        x[i] = 1.5f + (i > length / 3 ? 1.0f : 0.0f) + static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f;
    }
    GaussKernel kernel;
    ASSERT_EQ(makeGaussKernel(0.2f, 0.01f, kernel), GaussKernelStatus::Ok);
    ASSERT_EQ(kernel.halfWidth, 265);
    // Makes sure this kernel takes the transform path, not the direct convolution.
    ASSERT_GE(kernel.halfWidth, gaussFftMinHalfWidth);
    applyGaussKernel(x.data(), length, kernel);
    const std::pair<int, float> before[] = {
        {0, 2.39149475f},     {1999, 1.9795742f},  {3998, 1.97125113f},  {5997, 2.01267242f},
        {7996, 3.02218509f},  {9995, 3.03488946f}, {11994, 3.0144558f},  {13993, 3.0026269f},
        {15992, 2.99550271f}, {17991, 3.0128684f}, {19990, 3.44595337f},
    };
    for (const auto& [i, value] : before) EXPECT_FLOAT_EQ(x[i], value) << i;
    // The double sum covers every sample, not just the eleven tabled points.
    double sum = 0.0;
    for (const float v : x) sum += v;
    EXPECT_NEAR(sum, 53311.713316321373, 1e-3);
}

}  // namespace
}  // namespace ivale
