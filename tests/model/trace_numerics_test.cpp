// Cubic spline, Gaussian filter, added noise and the adaptive-point cut of the
// output trace, checked against analytic values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/gaussian_filter.h"
#include "core/noise_filter.h"
#include "core/output_trace.h"
#include "engine/random_numbers.h"
#include "engine/runge_kutta.h"
#include "shared/shared_state.h"
#include "engine/spline.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

// Transfer function of a symmetric kernel at f (cycles per sample).
double kernelGain(const GaussKernel& k, double f) {
    double h = k.a[0];
    for (int i = 1; i <= k.halfWidth; ++i) h += 2.0 * k.a[i] * std::cos(2.0 * std::numbers::pi * f * i);
    return h;
}

class TraceNumerics : public ::testing::Test {
protected:
    void SetUp() override {
        testing::startRunTime();
        ui::test::clearPopups();
        testing::keep(ul_length);   // put back after each test (tests/program_fixture.h)
        testing::keep(adinterval);
        WAVEFORMFITTING = 0;
    }
};

TEST(Spline, ClampedSplineReproducesACubic) {
    // y = x^3 on 0, 0.5, .., 3 with the exact end slopes 0 and 27
    std::vector<float> x(8), y(8), y2(8);
    for (int i = 1; i <= 7; ++i) {
        x[i] = 0.5f * (i - 1);
        y[i] = x[i] * x[i] * x[i];
    }
    spline(x.data(), y.data(), 7, 0.0f, 27.0f, y2.data());
    EXPECT_NEAR(st_splint(x.data(), y.data(), y2.data(), 7, 1.5f), 3.375f, 1e-5);
    EXPECT_NEAR(st_splint(x.data(), y.data(), y2.data(), 7, 1.3f), 1.3f * 1.3f * 1.3f, 1e-4);
    EXPECT_NEAR(st_splint(x.data(), y.data(), y2.data(), 7, 2.9f), 2.9f * 2.9f * 2.9f, 1e-3);
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(y2[i], 6.0f * x[i], 1e-3) << i;  // y'' = 6x
}

TEST(Spline, NaturalEndsHaveZeroCurvature) {
    std::vector<float> x{0, 0, 1, 2, 3}, y{0, 0, 1, 0, 1}, y2(5);
    spline(x.data(), y.data(), 4, 1e31f, 1e31f, y2.data());
    EXPECT_EQ(y2[1], 0.0f);
    EXPECT_NEAR(y2[4], 0.0f, 1e-6);
    EXPECT_NEAR(st_splint(x.data(), y.data(), y2.data(), 4, 2.0f), 0.0f, 1e-6);
}

TEST(GaussKernelTest, MinusThreeDecibelsAtTheCutOff) {
    // a table of (cut-off kHz, interval ms): Gaussian and three-term kernels
    const struct {
        float fc, dt;
    } cases[] = {{2.0f, 0.01f}, {0.5f, 0.01f}, {10.0f, 0.02f}, {1.0f, 0.1f}, {0.05f, 0.05f}};
    for (const auto& c : cases) {
        GaussKernel k;
        ASSERT_EQ(makeGaussKernel(c.fc, c.dt, k), GaussKernelStatus::Ok);
        const double fn = c.fc * c.dt;  // cycles per sample
        double sum = k.a[0];
        for (int i = 1; i <= k.halfWidth; ++i) sum += 2.0 * k.a[i];
        EXPECT_NEAR(sum, 1.0, 1e-5);
        EXPECT_NEAR(kernelGain(k, 0.0), 1.0, 1e-5);
        EXPECT_NEAR(20.0 * std::log10(kernelGain(k, fn)), -3.0103, 0.05) << c.fc << " kHz";
        EXPECT_LT(kernelGain(k, 2.0 * fn), 0.3);
    }
}

TEST_F(TraceNumerics, SineSweepThroughTheFilterHalvesPowerAtTheCutOff) {
    adinterval = 0.01f;  // 100 kHz sampling
    ul_length = 20000;
    const float fc = 2.0f;
    for (double f : {0.5, 2.0, 4.0}) {  // kHz
        std::vector<float> x(ul_length);
        for (int t = 0; t < ul_length; ++t)
            x[t] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * t * 0.01));
        ASSERT_EQ(GaussianFilter(x.data(), fc), 1);
        // amplitude by projection on sine and cosine over whole periods
        double ps = 0.0, pc = 0.0;
        const int n = 10000;
        for (int t = 1000; t < 1000 + n; ++t) {
            const double w = 2.0 * std::numbers::pi * f * t * 0.01;
            ps += x[t] * std::sin(w);
            pc += x[t] * std::cos(w);
        }
        const double peak = 2.0 / n * std::hypot(ps, pc);
        const double expected = std::exp(-std::log(2.0) / 2.0 * (f / fc) * (f / fc));
        EXPECT_NEAR(peak, expected, 0.01) << f << " kHz";
    }
}

TEST_F(TraceNumerics, FilterKeepsTheEndsAndTurnsAnImpulseIntoTheKernel) {
    adinterval = 0.01f;
    ul_length = 1000;
    GaussKernel k;
    ASSERT_EQ(makeGaussKernel(2.0f, 0.01f, k), GaussKernelStatus::Ok);
    EXPECT_EQ(k.halfWidth, 26);
    std::vector<float> x(ul_length, 0.0f);
    x[500] = 1.0f;
    x[3] = 7.0f;  // inside the first 26 samples: kept
    x[990] = 5.0f;
    GaussianFilter(x.data(), 2.0f);
    for (int m = -26; m <= 26; ++m) EXPECT_FLOAT_EQ(x[500 + m], k.a[std::abs(m)]) << m;
    EXPECT_EQ(x[3], 7.0f);
    EXPECT_EQ(x[990], 5.0f);
    std::vector<float> flat(ul_length, 3.0f);
    GaussianFilter(flat.data(), 2.0f);
    for (float v : flat) EXPECT_NEAR(v, 3.0f, 1e-5);
}

TEST_F(TraceNumerics, ThreeTermKernelAndAliasingWarning) {
    adinterval = 0.01f;
    ul_length = 8;
    std::vector<float> x{0, 0, 0, 1, 0, 0, 0, 2};
    ASSERT_EQ(GaussianFilter(x.data(), 60.0f), 1);  // fn = 0.6: aliasing, filtered anyway
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::lastPopup().title, "! Warning");
    EXPECT_EQ(ui::test::lastPopup().text, "Aliasing in data record at selecting filter frequency.");
    const float sigma = 0.132505f / 0.6f, a1 = sigma * sigma / 2.0f;
    EXPECT_FLOAT_EQ(x[2], a1);
    EXPECT_FLOAT_EQ(x[3], 1.0f - 2.0f * a1);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(x[7], 2.0f);
}

TEST_F(TraceNumerics, RefusalsLeaveTheTraceUnchanged) {
    const struct {
        float fc, dt;
        int length;
        const char* text;
    } cases[] = {
        {0.0f, 0.01f, 10000, "Filter cut-off frequency must be above 0 kHz; trace not filtered."},
        {-1.0f, 0.01f, 10000, "Filter cut-off frequency must be above 0 kHz; trace not filtered."},
        {2.0f, 0.0f, 10000, "Sample interval must be above 0 ms; trace not filtered."},
        {2.0f, -0.01f, 10000, "Sample interval must be above 0 ms; trace not filtered."},
        {0.05f, 0.01f, 10000, "Requested filtering is too heavy; too many points to filter."},
        {2.0f, 0.01f, 61, "Requested filtering is too light; too few points to filter."},
    };
    for (const auto& c : cases) {
        adinterval = c.dt;
        ul_length = c.length;
        std::vector<float> x(c.length);
        for (int t = 0; t < c.length; ++t) x[t] = static_cast<float>(t % 7);
        const std::vector<float> before = x;
        ui::test::clearPopups();
        EXPECT_EQ(GaussianFilter(x.data(), c.fc), 0);
        EXPECT_EQ(x, before);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::lastPopup().text, c.text);
    }
    // refusals are silent while the waveform fit runs
    WAVEFORMFITTING = 1;
    ui::test::clearPopups();
    std::vector<float> x(100, 1.0f);
    EXPECT_EQ(GaussianFilter(x.data(), 0.0f), 0);
    EXPECT_TRUE(ui::test::popups().empty());
    WAVEFORMFITTING = 0;
}

// Filtered samples as plain sums in double: x[j] = sum over |k - j| <= nc of
// a_|k - j| x[k] for nc <= j < length - nc, from the unfiltered values.
std::vector<double> plainGaussSums(const std::vector<float>& x, const GaussKernel& k) {
    const int nc = k.halfWidth, length = static_cast<int>(x.size());
    std::vector<double> out(x.begin(), x.end());
    for (int j = nc; j < length - nc; ++j) {
        double sum = 0.0;
        for (int i = j - nc; i <= j + nc; ++i) sum += static_cast<double>(x[i]) * k.a[std::abs(i - j)];
        out[j] = sum;
    }
    return out;
}

TEST_F(TraceNumerics, WideKernelsThroughTheFourierTransformEqualThePlainSums) {
    // Kernels from the narrowest taken by the transform to the widest
    // accepted, on traces of several blocks with steps, noise and an offset,
    // and on one just long enough for the kernel: the transform's result and
    // the direct form's both equal the plain sums to a millionth of the
    // trace's range.
    adinterval = 0.01f;
    const struct {
        float fc;  // kHz
        int length;
    } cases[] = {{4.24f, 60001}, {2.0f, 60001}, {0.2f, 60001}, {0.054f, 60001}, {0.054f, 1973}, {0.2f, 541}};
    for (const auto& c : cases) {
        GaussKernel kernel;
        ASSERT_EQ(makeGaussKernel(c.fc, adinterval, kernel), GaussKernelStatus::Ok);
        ASSERT_GE(kernel.halfWidth, gaussFftMinHalfWidth);
        std::vector<float> trace(c.length);
        seed1 = 7.0;
        seed2 = 8.0;
        seed3 = 9.0;
        for (int t = 0; t < c.length; ++t)
            trace[t] = static_cast<float>(12.0 + 3.0 * ((t / 7001) % 2) + std::sin(0.0007 * t) + 0.4 * strandom(1));
        const auto [lo, hi] = std::minmax_element(trace.begin(), trace.end());
        const double range = *hi - *lo;
        const std::vector<double> plain = plainGaussSums(trace, kernel);
        for (int way : {0, 1}) {
            std::vector<float> x = trace;
            const int keep = gaussFftMinHalfWidth;
            if (way == 0) gaussFftMinHalfWidth = 0;  // the direct form throughout
            applyGaussKernel(x.data(), c.length, kernel);
            gaussFftMinHalfWidth = keep;
            double worst = 0.0;
            for (int t = 0; t < c.length; ++t) worst = std::max(worst, std::fabs(x[t] - plain[t]));
            EXPECT_LT(worst, 1e-6 * range) << c.fc << " kHz, " << c.length << " samples, "
                                           << (way == 0 ? "direct" : "transform");
        }
    }
}

TEST(GaussKernelTest, HalfWidthLimitIsOneThousandSamples) {
    // 4 sigma = 1000.x is accepted, 1001 is refused
    GaussKernel k;
    const float fnAccepted = 4.0f * 0.132505f / 1000.4f;
    EXPECT_EQ(makeGaussKernel(fnAccepted, 1.0f, k), GaussKernelStatus::Ok);
    EXPECT_EQ(k.halfWidth, 1000);
    const float fnRefused = 4.0f * 0.132505f / 1001.2f;
    EXPECT_EQ(makeGaussKernel(fnRefused, 1.0f, k), GaussKernelStatus::TooHeavy);
}

TEST(Noise, RectangularNoiseHasTheEnteredMean) {
    seed1 = 11;
    seed2 = 222;
    seed3 = 3333;
    const int n = 100000;
    std::vector<float> x(n, 0.0f);
    addRectangularNoise(x.data(), n, 2.0f);
    double sum = 0.0, sq = 0.0, lo = 1e9, hi = -1e9;
    for (float v : x) {
        sum += v;
        sq += double(v) * v;
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 2.0, 0.01);
    EXPECT_NEAR(sq / n - mean * mean, 1.0 / 12.0, 0.002);  // width 1
    EXPECT_GT(lo, 1.5);
    EXPECT_LT(hi, 2.5);
}

TEST(Noise, GaussianNoiseHasTheEnteredMeanAndDeviation) {
    seed1 = 5;
    seed2 = 6;
    seed3 = 7;
    gaussrand_reset();
    const int n = 100000;
    std::vector<float> x(n, 1.0f);
    addGaussianNoise(x.data(), n, 3.0f, -0.5f);
    double sum = 0.0, sq = 0.0;
    for (float v : x) {
        sum += v;
        sq += double(v) * v;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.5, 0.03);
    EXPECT_NEAR(std::sqrt(sq / n - mean * mean), 3.0, 0.03);
}

TEST(AdaptiveCut, OnlyThePointsThisRunStoredAreUsed) {
    // an earlier, longer run left increasing times behind the 5 points stored now
    for (int p = 1; p <= 20; ++p) fp_x[p] = 0.1f * (p - 1);
    kount = 5;
    RKnumpts = 12;  // a step counter may count more than were stored
    EXPECT_EQ(usableAdaptivePoints(), 5);
    // a time that does not increase ends the points
    fp_x[4] = fp_x[3];
    EXPECT_EQ(usableAdaptivePoints(), 3);
    // a shortened RKnumpts (cut before, or by the table fill) bounds them too
    fp_x[4] = 0.3f;
    RKnumpts = 4;
    EXPECT_EQ(usableAdaptivePoints(), 4);
    kount = 0;
    EXPECT_EQ(usableAdaptivePoints(), 0);
    RKnumpts = 0;
    for (int p = 1; p <= 20; ++p) fp_x[p] = 0.0f;
}

}  // namespace
}  // namespace ivale
