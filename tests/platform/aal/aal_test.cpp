// The analysis library's Butterworth filters against the analytic Butterworth
// magnitude after the bilinear prewarp, and its matrix product against Eigen.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/aal/aal.h"

namespace ivale::aal {
namespace {

// Each check below compares power, the squared magnitude, so every expected value lies in [0, 1]
// for these unit-gain filters.
constexpr double PI = std::numbers::pi;

// Frequency response at f from the impulse response (a DFT term of h).
double responsePower(const std::vector<double>& h, double f, double fs) {
    // The sum is h[n]·e^(−j2πfn/fs) over the stored samples only, so the expected values within
    // 1e-9 hold only because each filter's impulse response has died away well within the 16384
    // samples the tests keep.
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2.0 * PI * f * n / fs);
    return std::norm(sum);
}

// Filtering this unit impulse gives the filter's impulse response h itself; n must be at least 1
// because x[0] is written.
std::vector<double> impulse(int n) {
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
}

// Analytic squared magnitudes of the digital Butterworth filters.
double warped(double f, double fs) { return std::tan(PI * f / fs); }
// The value is 1/(1+(tan(πfc/fs)/tan(πf/fs))^(2N)). At f = 0 the warped frequency is 0 and the
// ratio would divide by zero, hence the early return. At f = fc the ratio is 1 and the power is
// 0.5.
double highPassPower(double f, double fs, double fc, int order) {
    if (f == 0.0) return 0.0;
    return 1.0 / (1.0 + std::pow(warped(fc, fs) / warped(f, fs), 2 * order));
}
// This is the low-pass prototype mapped onto the band. At f = 0 the division by w fails, and at
// fs/2 tan(π/2) blows up, so both return 0. At w = wh the ratio is (wh²−wl·wh)/((wh−wl)·wh) = 1,
// giving 0.5, and at w² = wl·wh the ratio is 0, giving 1.
double bandPassPower(double f, double fs, double fl, double fh, int order) {
    if (f == 0.0 || f == fs / 2.0) return 0.0;
    const double w = warped(f, fs), wl = warped(fl, fs), wh = warped(fh, fs);
    const double ratio = (w * w - wl * wh) / ((wh - wl) * w);
    return 1.0 / (1.0 + std::pow(ratio, 2 * order));
}

struct HighPassCase {
    double fs, fc;
    int order;
};

TEST(Butterworth, HighPassFollowsTheAnalyticMagnitude) {
    // The cases mix orders 8, 3 and 1 with both low and high sampling rates. Order 1 gives a
    // single first-order section.
    for (const HighPassCase c : {HighPassCase{1000.0, 50.0, 8}, HighPassCase{100000.0, 2000.0, 8},
                                 HighPassCase{1000.0, 120.0, 3}, HighPassCase{1000.0, 300.0, 1}}) {
        SCOPED_TRACE(testing::Message() << "fs " << c.fs << " fc " << c.fc << " order " << c.order);
        std::vector<double> h(16384);
        ASSERT_EQ(Bw_HPF(impulse(16384).data(), 16384, c.fs, c.fc, c.order, h.data()), AAL_OK);
        for (double ratio : {0.2, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0}) {
            const double f = c.fc * ratio;
            // Probes at or above Nyquist are skipped. For fc 300 at fs 1000, ratio 2.0 gives 600,
            // which is skipped, while 1.25 gives 375, which is kept.
            if (f >= c.fs / 2.0) continue;
            EXPECT_NEAR(responsePower(h, f, c.fs), highPassPower(f, c.fs, c.fc, c.order), 1e-9) << f;
        }
        EXPECT_NEAR(responsePower(h, c.fc, c.fs), 0.5, 1e-9);        // -3 dB at the corner
        EXPECT_NEAR(responsePower(h, 0.0, c.fs), 0.0, 1e-12);        // no DC
        EXPECT_NEAR(responsePower(h, c.fs / 2.0, c.fs), 1.0, 1e-9);  // unit gain at Nyquist
    }
}

struct BandPassCase {
    double fs, fl, fh;
    int order;
};

TEST(Butterworth, BandPassFollowsTheAnalyticMagnitude) {
    for (const BandPassCase c : {BandPassCase{1000.0, 50.0, 150.0, 8}, BandPassCase{100000.0, 500.0, 20000.0, 8},
                                 BandPassCase{1000.0, 100.0, 300.0, 3}}) {
        SCOPED_TRACE(testing::Message() << "fl " << c.fl << " fh " << c.fh << " order " << c.order);
        std::vector<double> h(16384);
        ASSERT_EQ(Bw_BPF(impulse(16384).data(), 16384, c.fs, c.fl, c.fh, c.order, h.data()), AAL_OK);
        // This maps the geometric mean of the two warped edges back through the inverse prewarp, f
        // = fs·atan(√(wl·wh))/π. That is where bandPassPower's ratio is zero and the gain is 1.
        const double centre = 2.0 * std::atan(std::sqrt(warped(c.fl, c.fs) * warped(c.fh, c.fs))) * c.fs / (2.0 * PI);
        for (double f : {c.fl * 0.5, c.fl, c.fl * 1.1, centre, c.fh * 0.9, c.fh, c.fh * 1.5})
            EXPECT_NEAR(responsePower(h, f, c.fs), bandPassPower(f, c.fs, c.fl, c.fh, c.order), 1e-9) << f;
        EXPECT_NEAR(responsePower(h, c.fl, c.fs), 0.5, 1e-9);
        EXPECT_NEAR(responsePower(h, c.fh, c.fs), 0.5, 1e-9);
        EXPECT_NEAR(responsePower(h, centre, c.fs), 1.0, 1e-9);
        EXPECT_NEAR(responsePower(h, 0.0, c.fs), 0.0, 1e-12);
        EXPECT_NEAR(responsePower(h, c.fs / 2.0, c.fs), 0.0, 1e-12);
    }
}

// The program's own setting: fs 100 kHz, a slow high-pass removes an offset
// and keeps a 100 Hz sine; a band-pass in place equals one into another array.
TEST(Butterworth, HighPassRemovesAnOffsetAndKeepsTheSignal) {
    const double fs = 100000.0;
    const int n = 150000;
    std::vector<double> x(n), y(n);
    // The signal is a DC offset of 5 plus a unit 100 Hz sine. With a 10 Hz corner of order 8, the
    // offset should vanish and the sine should pass at nearly full gain.
    for (int i = 0; i < n; ++i) x[i] = 5.0 + std::sin(2.0 * PI * 100.0 * i / fs);
    ASSERT_EQ(Bw_HPF(x.data(), n, fs, 10.0, 8, y.data()), AAL_OK);
    double mean = 0.0, peak = 0.0;
    // The last 20000 samples are 0.2 s, which is exactly 20 periods of 100 Hz and lies past the
    // start-up transient, so the sine adds nothing to the mean.
    for (int i = n - 20000; i < n; ++i) {
        mean += y[i] / 20000.0;
        peak = std::max(peak, std::fabs(y[i]));
    }
    EXPECT_NEAR(mean, 0.0, 1e-4);
    // The input sine has amplitude 1, so its steady-state peak is the filter's gain at 100 Hz, the
    // square root of the analytic power.
    EXPECT_NEAR(peak, std::sqrt(highPassPower(100.0, fs, 10.0, 8)), 1e-3);

    std::vector<double> separate(n), inPlace = x;
    ASSERT_EQ(Bw_BPF(x.data(), n, fs, 1.0, 4000.0, 8, separate.data()), AAL_OK);
    // Input and output are the same pointer, and the results must match bit for bit.
    ASSERT_EQ(Bw_BPF(inPlace.data(), n, fs, 1.0, 4000.0, 8, inPlace.data()), AAL_OK);
    EXPECT_EQ(separate, inPlace);
}

// The filters run their sections interleaved, sample after sample, in blocks
// for long cascades: the result is that of the plain cascade, each section in
// turn over the whole record, within 1e-6 of the trace's range, for cascades
// of every length around the grouping (one to twelve sections, a first-order
// section among them), records that end inside a block, and in place.
TEST(Butterworth, FiltersEqualThePlainCascadeOfTheirSections) {
    struct Case {
        double fl, fh;   // fl 0: a high-pass at fh
        int order, n;
    };
    const double fs = 100000.0;
    for (const Case c : {Case{0.0, 1.0, 8, 200001}, Case{1.0, 4000.0, 8, 200001}, Case{0.0, 300.0, 1, 5000},
                         Case{0.0, 300.0, 5, 9001}, Case{20.0, 4000.0, 3, 10007}, Case{5.0, 9000.0, 5, 6000},
                         Case{10.0, 2000.0, 12, 20000}, Case{0.0, 50.0, 7, 2048}}) {
        std::vector<double> x(std::size_t(c.n));
        for (int i = 0; i < c.n; ++i)
            x[std::size_t(i)] = 4.0 + ((i / 3000) % 2) * 2.5 + std::sin(0.01 * i) + 0.3 * std::cos(1.7 * i);
        const std::vector<BiquadSection> sections =
            c.fl == 0.0 ? highPassSections(fs, c.fh, c.order) : bandPassSections(fs, c.fl, c.fh, c.order);
        // A high-pass of order N has ceil(N/2) sections, one of them first-order when N is odd, so
        // order 5 gives 3 and order 7 gives 4. A band-pass of order N has N sections.
        ASSERT_EQ(std::size_t(c.fl == 0.0 ? (c.order + 1) / 2 : c.order), sections.size());
        std::vector<double> plain = x;
        // This is the reference: transposed direct form II, with the state zeroed for each section
        // and each section run over the whole record before the next.
        for (const BiquadSection& s : sections) {
            double w1 = 0.0, w2 = 0.0;
            for (double& v : plain) {
                const double out = s.b0 * v + w1;
                w1 = s.b1 * v - s.a1 * out + w2;
                w2 = s.b2 * v - s.a2 * out;
                v = out;
            }
        }
        std::vector<double> y(x.size()), inPlace = x;
        if (c.fl == 0.0) {
            ASSERT_EQ(AAL_OK, Bw_HPF(x.data(), c.n, fs, c.fh, c.order, y.data()));
            ASSERT_EQ(AAL_OK, Bw_HPF(inPlace.data(), c.n, fs, c.fh, c.order, inPlace.data()));
        } else {
            ASSERT_EQ(AAL_OK, Bw_BPF(x.data(), c.n, fs, c.fl, c.fh, c.order, y.data()));
            ASSERT_EQ(AAL_OK, Bw_BPF(inPlace.data(), c.n, fs, c.fl, c.fh, c.order, inPlace.data()));
        }
        const auto [low, high] = std::minmax_element(plain.begin(), plain.end());
        // The tolerance scales with the spread of the reference output. For example, a trace
        // spanning 10 allows 1e-5.
        const double tolerance = 1e-6 * (*high - *low);
        double worst = 0.0;
        for (std::size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, std::fabs(y[i] - plain[i]));
        EXPECT_LE(worst, tolerance) << c.fl << " " << c.fh << " " << c.order;
        // The in-place run must equal the separate-output run exactly, not just within the
        // tolerance.
        EXPECT_EQ(y, inPlace);
    }
}

TEST(Butterworth, RefusesBadArgumentsAndLeavesTheOutput) {
    // y is filled with 7 so that any write by a refused call would show in the final loop.
    std::vector<double> x(64, 1.0), y(64, 7.0);
    // Each status is taken while the array is initialised, so the calls run in the listed order
    // and all run before any check.
    struct Case {
        int status;
        int expected;
    } cases[] = {
        {Bw_HPF(x.data(), 64, 1000.0, 500.0, 8, y.data()), AAL_ERR_CORNER},    // at Nyquist
        {Bw_HPF(x.data(), 64, 1000.0, 0.0, 8, y.data()), AAL_ERR_CORNER},
        {Bw_HPF(x.data(), 0, 1000.0, 10.0, 8, y.data()), AAL_ERR_SAMPLES},
        {Bw_HPF(x.data(), 64, 0.0, 10.0, 8, y.data()), AAL_ERR_SAMPLING},
        {Bw_HPF(x.data(), 64, 1000.0, 10.0, 0, y.data()), AAL_ERR_ORDER},
        {Bw_HPF(nullptr, 64, 1000.0, 10.0, 8, y.data()), AAL_ERR_NULL_ARRAY},
        {Bw_BPF(x.data(), 64, 1000.0, 200.0, 100.0, 8, y.data()), AAL_ERR_BAND},
        {Bw_BPF(x.data(), 64, 1000.0, 100.0, 100.0, 8, y.data()), AAL_ERR_BAND},
        {Bw_BPF(x.data(), 64, 1000.0, 10.0, 600.0, 8, y.data()), AAL_ERR_CORNER},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected);
    // Every call above was refused, so none may have touched the output.
    for (double v : y) EXPECT_EQ(v, 7.0);
}

TEST(MatrixMul, AgreesWithEigenAndAllowsAliasing) {
    // Row-major storage makes data() list each row in turn, which is the layout these MatrixMul
    // calls assume.
    Eigen::Matrix<double, 3, 4, Eigen::RowMajor> a;
    Eigen::Matrix<double, 4, 2, Eigen::RowMajor> b;
    a << 1, 2, 3, 4, -5, 6, 0.5, 8, 9, -1, 2, 3;
    b << 0.25, 1, 2, -3, 4, 5, 6, 7;
    // Eigen's product is computed first; z is only written by MatrixMul.
    Eigen::Matrix<double, 3, 2, Eigen::RowMajor> expected = a * b, z;
    ASSERT_EQ(MatrixMul(a.data(), b.data(), 3, 4, 2, z.data()), AAL_OK);
    EXPECT_TRUE(z.isApprox(expected, 1e-15));

    // a square product written over its left factor
    Eigen::Matrix<double, 2, 2, Eigen::RowMajor> s, t;
    s << 1, 2, 3, 4;
    t << 5, 6, 7, 8;
    // The reference is taken before s is overwritten by a call whose output aliases its left
    // factor.
    const Eigen::Matrix<double, 2, 2, Eigen::RowMajor> st = s * t;
    ASSERT_EQ(MatrixMul(s.data(), t.data(), 2, 2, 2, s.data()), AAL_OK);
    EXPECT_TRUE(s.isApprox(st));

    double out[4] = {9, 9, 9, 9};
    // Zero rows are refused with the samples error.
    EXPECT_EQ(MatrixMul(s.data(), t.data(), 0, 2, 2, out), AAL_ERR_SAMPLES);
    EXPECT_EQ(MatrixMul(nullptr, t.data(), 2, 2, 2, out), AAL_ERR_NULL_ARRAY);
    // Neither refused call wrote into out.
    EXPECT_EQ(out[0], 9.0);
}

}  // namespace
}  // namespace ivale::aal
