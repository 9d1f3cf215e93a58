// Power spectrum panel and its Lorentzian fits: the FFT against a naive DFT,
// the point-count check, white noise flat at 2 sigma^2 dt, the spectrum of a
// two-state channel (corner (k12 + k21) / (2 pi)) and its Lorentzian fit;
// two Lorentzians end at the least-squares minimum computed here or say they
// cannot.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "core/run_progress_panel.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/spectrum.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"
#include "tests/run_seeds.h"
#include "tests/singlechannel/fit_series.h"
#include "tests/singlechannel/lorentzian_minimum.h"
#include "tests/singlechannel/panel_fixture.h"

namespace ivale {
namespace {

constexpr double PI = std::numbers::pi;

TEST(Four1, AgreesWithANaiveDft) {
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int n : {1, 2, 8, 256, 2048}) {
        for (int sign : {1, -1}) {
            std::vector<float> data(2 * n + 1);
            for (int i = 1; i <= 2 * n; ++i) data[i] = uniform(generator);
            std::vector<std::complex<double>> expected(n);
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    expected[j] += std::complex<double>(data[2 * k + 1], data[2 * k + 2]) *
                                   std::polar(1.0, sign * 2.0 * PI * j * k / n);
            four1(data.data(), n, sign);
            double worst = 0.0;
            for (int j = 0; j < n; ++j)
                worst = std::max(worst, std::abs(std::complex<double>(data[2 * j + 1], data[2 * j + 2]) - expected[j]));
            EXPECT_LT(worst, 2e-5 * std::sqrt(n) * std::log2(2.0 * n)) << "n " << n << " sign " << sign;
        }
    }
}

TEST(SpectrumEstimate, UnchangedByTheSharedTransform) {
    // Sines and noise on a level, 6 pairs of 512-sample segments at 0.05 ms:
    // the estimate as it was with the spectrum's own single-precision
    // transform, to 1e-5 of each value (the shared transform works in double
    // and differs by less than 1e-6).
    const int M = 256, K = 6;
    std::vector<float> data(spectrumSamples(M, K) + 10);
    unsigned state = 12345u;
    for (std::size_t i = 0; i < data.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const float noise = static_cast<float>((state >> 8) & 0xFFFF) / 65536.0f - 0.5f;
        data[i] = 2.0f + std::sin(0.3f * i) + 0.5f * std::sin(1.7f * i) + noise;
    }
    const float keptInterval = adinterval;
    adinterval = 0.05f;
    std::vector<float> p(M + 1, 0.0f);
    spectrum(data.data(), 3, p.data(), M, K, 0);
    adinterval = keptInterval;
    const std::pair<int, float> before[] = {
        {1, 1.55624934e-06f},   {8, 1.14238792e-05f},   {16, 7.81795916e-06f},  {24, 0.00013826818f},
        {25, 0.00690743653f},   {26, 0.00573584903f},   {32, 8.79981962e-06f},  {40, 7.13311465e-06f},
        {48, 9.26476605e-06f},  {56, 7.49186711e-06f},  {64, 8.24099425e-06f},  {72, 7.38169501e-06f},
        {80, 4.17207548e-06f},  {88, 1.02218892e-05f},  {96, 1.34174306e-05f},  {104, 5.75329068e-06f},
        {112, 8.39195945e-06f}, {120, 7.93715481e-06f}, {128, 5.07503955e-06f}, {136, 7.05065077e-06f},
        {144, 1.11211602e-05f}, {152, 8.76556169e-06f}, {160, 7.89757087e-06f}, {168, 8.09281846e-06f},
        {176, 5.03113188e-06f}, {184, 7.91148977e-06f}, {192, 9.30530405e-06f}, {200, 8.44852275e-06f},
        {208, 1.02737231e-05f}, {216, 4.43084582e-06f}, {224, 7.19802938e-06f}, {232, 6.17344676e-06f},
        {240, 6.11408996e-06f}, {248, 1.49630141e-05f}, {256, 9.31609611e-06f},
    };
    for (const auto& [j, value] : before) EXPECT_NEAR(p[j], value, 1e-5 * value) << j;
}

class SpectrumTest : public SingleChannelFixture {
protected:
    void SetUp() override {
        SingleChannelFixture::SetUp();
        const int p = panelHandleSpec;
        ui::setCtrlVal(p, SPEC_NUMPOINTS, 256);
        ui::setCtrlVal(p, SPEC_DISPLAY, 1);
        ui::setCtrlVal(p, SPEC_RANGE, 0);
        ui::setCtrlVal(p, SPEC_TWOCOMP, 0);
        ui::setCtrlVal(p, SPEC_LOWPASSON, 0);
        ui::setCtrlVal(p, SPEC_HIGHPASS, 1.0);
        ui::setCtrlVal(p, SPEC_FC1, 1.0f);
        ui::setCtrlVal(p, SPEC_G01, 0.01f);
        ui::deleteGraphPlot(p, SPEC_DATAGRAPH, -1);
        SPECDATA = 0;
        FITLIMITS = FIXED = 0;
        AUTOFITPARMS = 1;
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, 0);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USEFIXED, 0);
        adinterval = 0.01f;
    }
    void signalRegion(double a, double b) { cursors(panelHandleSpec, SPEC_DATAGRAPH, 1, a, b); }
    void baselineRegion(double a, double b) { cursors(panelHandleSpec, SPEC_DATAGRAPH, 3, a, b); }
    std::string info() { return value<std::string>(panelHandleSpec, SPEC_INFO); }
    // The trace goes to fp_output and through the Butterworth filter.
    void useTrace(const std::vector<float>& trace) {
        ul_length = static_cast<int>(trace.size());
        std::copy(trace.begin(), trace.end(), fp_output);
        DATAPRESENT = 1;
        BW_bandpass_filter();
    }
};

TEST_F(SpectrumTest, PowerOfTwoCheck) {
    struct Case {
        float entered, result;
        bool popup;
    } cases[] = {{256, 1.0f, false}, {300, 256, true}, {3, 2, true}, {16384, 1.0f, false}, {2, 1.0f, false}};
    for (const Case& c : cases) {
        ui::test::clearPopups();
        float value = c.entered;
        EXPECT_EQ(isitpow2(value, 1), c.result) << c.entered;
        EXPECT_EQ(!ui::test::popups().empty(), c.popup) << c.entered;
    }
    // through the points box
    const int p = panelHandleSpec;
    ul_length = 10240;
    signalRegion(0, 1000);
    ui::test::clearPopups();
    ui::test::userSetValue(p, SPEC_NUMPOINTS, 300);
    EXPECT_EQ(ui::test::lastPopup().text, "Error determining whether the requested number is a power of two.");
    EXPECT_EQ(value<int>(p, SPEC_NUMPOINTS), 256);
    EXPECT_EQ(info(), "256 spectral pts 0.1953-49.80kHz; 768 datapts in 1 secs");
    ui::test::clearPopups();
    signalRegion(0, 2560);
    ui::test::userSetValue(p, SPEC_NUMPOINTS, 256);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(i_numfftsegments, 4);
    EXPECT_EQ(info(), "256 spectral pts 0.1953-49.80kHz; 2304 datapts in 4 secs");
    ui::test::userSetValue(p, SPEC_NUMPOINTS, 16384);
    EXPECT_EQ(ui::test::lastPopup().text, "Too many or too few points.");
}

// White noise of variance s^2 sampled every dt has the one-sided density
// 2 s^2 dt at every frequency.
TEST_F(SpectrumTest, WhiteNoiseIsFlatAtItsExpectedLevel) {
    const int M = 256, K = 300;
    const double sigma = 2.0, dt = adinterval / 1000.0;
    std::vector<float> noise(spectrumSamples(M, K) + 10);
    std::mt19937 generator(11);
    std::normal_distribution<float> gauss(5.0f, static_cast<float>(sigma));
    for (float& v : noise) v = gauss(generator);
    std::vector<float> p(M + 1, 0.0f);
    spectrum(noise.data(), 10, p.data(), M, K, 1);
    double low = 0.0, high = 0.0;
    for (int j = 3; j < 130; ++j) low += p[j] / 127.0;
    for (int j = 130; j < 257; ++j) high += p[j] / 127.0;
    const double level = 2.0 * sigma * sigma * dt;
    EXPECT_NEAR(low, level, 0.03 * level);
    EXPECT_NEAR(high, level, 0.03 * level);
    // a constant trace has no spectrum at all: the mean is removed
    std::vector<float> flat(spectrumSamples(M, 1), 3.5f), q(M + 1, 0.0f);
    spectrum(flat.data(), 0, q.data(), M, 1, 1);
    for (int j = 1; j <= M; ++j) EXPECT_EQ(q[j], 0.0f);
}

// A two-state channel (closed -> open at k12, open -> closed at k21), sampled
// every dt: the autocorrelation of the current is s^2 L^|n| with
// L = exp(-(k12 + k21) dt), so its density is 2 dt s^2 (1 - L^2) /
// (1 - 2 L cos(2 pi f dt) + L^2), a Lorentzian of corner (k12 + k21) / (2 pi).
struct TwoState {
    double k12 = 1000.0, k21 = 2000.0, unitary = 1.0;
    int channels = 10;
    double dt = 5e-5;
    double open() const { return k12 / (k12 + k21); }
    double variance() const { return unitary * unitary * channels * open() * (1 - open()); }
    double lambda() const { return std::exp(-(k12 + k21) * dt); }
    double density(double f) const {
        const double l = lambda();
        return 2.0 * dt * variance() * (1 - l * l) / (1 - 2 * l * std::cos(2 * PI * f * dt) + l * l);
    }
    std::vector<float> simulate(long n, unsigned seed) const {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        const double toOpen = open() * (1 - lambda()), toClosed = (1 - open()) * (1 - lambda());
        std::vector<int> state(channels);
        for (int& s : state) s = uniform(generator) < open();
        std::vector<float> trace(n);
        for (long i = 0; i < n; ++i) {
            int opened = 0;
            for (int& s : state) {
                const double u = uniform(generator);
                s = s ? (u >= toClosed) : (u < toOpen);
                opened += s;
            }
            trace[i] = static_cast<float>(unitary * opened);
        }
        return trace;
    }
};

TEST_F(SpectrumTest, TwoStateChannelGivesItsLorentzian) {
    const TwoState channel;
    adinterval = static_cast<float>(channel.dt * 1000.0);
    const int M = 1024, K = 150;
    const std::vector<float> trace = channel.simulate(spectrumSamples(M, K), 5);
    std::vector<float> p(M + 1, 0.0f);
    spectrum(trace.data(), 0, p.data(), M, K, 1);
    // band averages of 20 bins against the exact density
    for (int band = 0; band < 50; ++band) {
        double estimate = 0.0, theory = 0.0;
        for (int j = 3 + 20 * band; j < 23 + 20 * band; ++j) {
            estimate += p[j];
            theory += channel.density((j - 1) / (2.0 * M * channel.dt));
        }
        EXPECT_NEAR(estimate / theory, 1.0, 0.1) << "band " << band;
    }

    // The panel: spectrum of the filtered trace, then a one-component fit
    // between the green cursors.
    const int sp = panelHandleSpec;
    std::vector<float> record = channel.simulate(spectrumSamples(M, K) + 2000, 6);
    useTrace(record);
    ui::setCtrlVal(sp, SPEC_NUMPOINTS, M);
    signalRegion(2000, 2000 + spectrumSamples(M, K));
    baselineRegion(0, 1000);
    commit(sp, SPEC_SPECTRUM);
    ASSERT_EQ(SPECDATA, 2);
    EXPECT_EQ(numspecdatapts, M);
    EXPECT_FLOAT_EQ(fit_frequency[2], static_cast<float>(1.0 / (2.0 * M * adinterval)));
    EXPECT_EQ(fit_spectrum3[1], 0.0f);   // the difference starts at entry 2
    EXPECT_FLOAT_EQ(fit_spectrum3[5], fit_spectrum1[5] - fit_spectrum2[5]);
    ui::setCtrlVal(sp, SPEC_RANGE, 1);
    cursors(sp, SPEC_FITGRAPH, 1, 0.05, 2.0);
    commit(sp, SPEC_FIT);
    const double corner = (channel.k12 + channel.k21) / (2 * PI) / 1000.0;   // kHz
    EXPECT_NEAR(f_cutoff1, corner, 0.06 * corner);
    EXPECT_NEAR(f_gzero1, channel.density(0.0), 0.1 * channel.density(0.0));
    EXPECT_NEAR(value<double>(sp, SPEC_TAU1), 1.0 / (2 * PI * f_cutoff1), 1e-5);
    EXPECT_GT(value<int>(panelHandleVar, VAR_EVALUATIONS), 0);
    for (int i = 0; i < numfitpts; ++i) {
        EXPECT_GT(fitarray[0][i], 0.05f);
        EXPECT_LT(fitarray[0][i], 2.0f);
    }
}

// Least-squares minimum of one Lorentzian g0 / (1 + (f / fc)^2) on the
// points (f, y), found without the simplex: for a given corner the best g0 is
// linear (sum y h / sum h^2), so the sum of squares is a function of fc alone,
// searched on a dense log grid and refined by golden sections.
struct LorentzianMinimum {
    double corner = 0.0, gzero = 0.0, squares = 0.0;
};
LorentzianMinimum leastSquaresLorentzian(const std::vector<double>& f, const std::vector<double>& y) {
    auto profile = [&](double fc, double& g0) {
        double yh = 0.0, hh = 0.0;
        for (size_t i = 0; i < f.size(); ++i) {
            const double h = 1.0 / (1.0 + (f[i] / fc) * (f[i] / fc));
            yh += y[i] * h;
            hh += h * h;
        }
        g0 = yh / hh;
        double ss = 0.0;
        for (size_t i = 0; i < f.size(); ++i) {
            const double r = g0 / (1.0 + (f[i] / fc) * (f[i] / fc)) - y[i];
            ss += r * r;
        }
        return ss;
    };
    const int N = 20000;
    const double lo = std::log(1e-3), hi = std::log(1e3);
    int best = 0;
    double bestSquares = 0.0, g0 = 0.0;
    for (int i = 0; i <= N; ++i) {
        const double ss = profile(std::exp(lo + (hi - lo) * i / N), g0);
        if (i == 0 || ss < bestSquares) bestSquares = ss, best = i;
    }
    double a = lo + (hi - lo) * std::max(best - 1, 0) / N, b = lo + (hi - lo) * std::min(best + 1, N) / N;
    const double r = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 200; ++i) {
        const double c = b - r * (b - a), d = a + r * (b - a);
        if (profile(std::exp(c), g0) < profile(std::exp(d), g0)) b = d; else a = c;
    }
    LorentzianMinimum m;
    m.corner = std::exp(0.5 * (a + b));
    m.squares = profile(m.corner, m.gzero);
    return m;
}

// A 2 pA telegraph signal (opening 1000 /s, closing 2000 /s) in 0.3 pA of
// white noise at 0.02 ms, the noise alone as baseline: the Lorentzian fit of
// the difference spectrum between 0.05 and 10 kHz ends at the least-squares
// minimum of its points, although the sum of squares is of order 1e-8, and a
// second press of Fit stays there.
TEST_F(SpectrumTest, TelegraphLorentzianFitReachesTheLeastSquaresMinimum) {
    TwoState channel;
    channel.unitary = 2.0;
    channel.channels = 1;
    channel.dt = 2e-5;
    adinterval = static_cast<float>(channel.dt * 1000.0);
    const int M = 512, K = 60;
    const long base = spectrumSamples(M, K) + 100, signal = spectrumSamples(M, K) + 100;
    std::vector<float> record(base, 0.0f);
    const std::vector<float> telegraph = channel.simulate(signal, 31);
    record.insert(record.end(), telegraph.begin(), telegraph.end());
    std::mt19937 generator(32);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    for (float& v : record) v += noise(generator);

    const int sp = panelHandleSpec;
    useTrace(record);
    ui::setCtrlVal(sp, SPEC_NUMPOINTS, M);
    ui::setCtrlVal(sp, SPEC_DISPLAY, 3);
    signalRegion(base, base + signal - 1);
    baselineRegion(0, base - 1);
    commit(sp, SPEC_SPECTRUM);
    ASSERT_EQ(SPECDATA, 2);
    ui::setCtrlVal(sp, SPEC_RANGE, 1);
    cursors(sp, SPEC_FITGRAPH, 1, 0.05, 10.0);
    for (int press = 1; press <= 2; ++press) {
        sumsquarestot = 1e30f;   // as a response fit before might have left it
        commit(sp, SPEC_FIT);
        EXPECT_NEAR(goodnessoffit, goodnessOfOwnPoints(), 1e-6) << "1 - SSE / SST of the fitted points";
        std::vector<double> f(fitarray[0], fitarray[0] + numfitpts), y(fitarray[1], fitarray[1] + numfitpts);
        ASSERT_GT(numfitpts, 150);
        const LorentzianMinimum m = leastSquaresLorentzian(f, y);
        ASSERT_LT(m.squares, 1e-6) << "an objective far below 1";
        EXPECT_NEAR(f_cutoff1, m.corner, 0.005 * m.corner) << "press " << press;
        EXPECT_NEAR(f_gzero1, m.gzero, 0.005 * m.gzero) << "press " << press;
        double ss = 0.0;
        for (size_t i = 0; i < f.size(); ++i) {
            const double r = f_gzero1 / (1.0 + (f[i] / f_cutoff1) * (f[i] / f_cutoff1)) - y[i];
            ss += r * r;
        }
        EXPECT_LT(ss, 1.001 * m.squares) << "press " << press;
        EXPECT_EQ(value<int>(sp, SPEC_RESULTCODE), 1) << "press " << press;
    }
}

TEST_F(SpectrumTest, RegionsMustLieInTheTrace) {
    std::vector<float> trace(10000, 0.0f);
    useTrace(trace);
    signalRegion(9500, 9700);   // K = 1: 768 samples from 9500 run past the end
    baselineRegion(0, 1000);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    EXPECT_EQ(ui::test::lastPopup().title, "! Error");
    EXPECT_EQ(SPECDATA, 0);
    // a region shorter than 3M still reads 3M samples from its start
    signalRegion(1000, 1100);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    EXPECT_EQ(SPECDATA, 2);
    EXPECT_EQ(i_numfftsegments, 1);
}

// A 512-point spectrum followed by a 1024-point one: the second holds nothing
// of the first; the variance data keep their own x values.
TEST_F(SpectrumTest, SecondSpectrumAndTheVarianceDataStandAlone) {
    std::vector<float> trace(40000);
    std::mt19937 generator(2);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (float& v : trace) v = gauss(generator);
    useTrace(trace);
    for (int i = 0; i < 10; ++i) fit_current[i] = 100.0f + i;
    numvardatapts = 10;
    signalRegion(0, 30000);
    baselineRegion(30000, 39000);
    ui::setCtrlVal(panelHandleSpec, SPEC_NUMPOINTS, 512);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    ui::setCtrlVal(panelHandleSpec, SPEC_NUMPOINTS, 1024);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    const int K = (30000 / 1024 - 1) / 2;
    std::vector<float> p(1025, 0.0f);
    spectrum(f_filter, 0, p.data(), 1024, K, 1);
    for (int j = 1; j <= 1024; ++j) EXPECT_EQ(fit_spectrum1[j], p[j]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fit_current[i], 100.0f + i);
    EXPECT_EQ(numvardatapts, 10);
}

// A computation stopped by the user (every tick a progress point here)
// leaves the spectra, their graphs and the settings as they were.
TEST_F(SpectrumTest, StoppedComputationLeavesTheSpectraAsTheyWere) {
    std::vector<float> trace(40000);
    std::mt19937 generator(5);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (float& v : trace) v = gauss(generator);
    useTrace(trace);
    signalRegion(0, 30000);
    baselineRegion(30000, 39000);
    ui::setCtrlVal(panelHandleSpec, SPEC_NUMPOINTS, 512);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    const std::vector<float> signal(fit_spectrum1, fit_spectrum1 + 513), base(fit_spectrum2, fit_spectrum2 + 513);
    int plots = 0;
    ui::getNumGraphPlots(panelHandleSpec, SPEC_SPECTRAGRAPH, plots);

    for (float& v : trace) v *= 2.0f;   // a new spectrum would be four times larger
    useTrace(trace);
    RunProgressHooks hooks = mainPanelProgressHooks();
    hooks.pointInterval = 0.0;
    hooks.processEvents = [] {};
    hooks.readStopToggle = [] { return 1; };
    const RunProgressHooks kept = setRunProgressHooks(hooks);
    commit(panelHandleSpec, SPEC_SPECTRUM);
    setRunProgressHooks(kept);
    for (int j = 0; j <= 512; ++j) {
        ASSERT_EQ(fit_spectrum1[j], signal[j]) << j;
        ASSERT_EQ(fit_spectrum2[j], base[j]) << j;
    }
    int after = 0;
    ui::getNumGraphPlots(panelHandleSpec, SPEC_SPECTRAGRAPH, after);
    EXPECT_EQ(after, plots);
    EXPECT_EQ(SPECDATA, 2);
    // Not stopped, the same command computes the new spectrum.
    commit(panelHandleSpec, SPEC_SPECTRUM);
    EXPECT_NEAR(fit_spectrum1[10], 4.0f * signal[10], 1e-4f * signal[10]);
}

TEST_F(SpectrumTest, LorentzianFitRangeCurveAndExports) {
    CurveFit loaded;
    const int sp = panelHandleSpec;
    // a curve before any spectrum: the model over frequencies 2 to M - 1
    commit(sp, SPEC_CURVE);
    EXPECT_EQ(SPECDATA, 1);
    EXPECT_EQ(numfitpts, 254);
    EXPECT_FLOAT_EQ(fitarray[2][0], static_cast<float>(0.01 / (1.0 + std::pow(fitarray[0][0] / 1.0, 2))));
    commit(sp, SPEC_FIT);
    EXPECT_EQ(ui::test::lastPopup().text,
              "You can only fit spectra from experimental or simulated raw data (not smooth simulated curves).\n");

    std::vector<float> trace(20000);
    std::mt19937 generator(4);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (float& v : trace) v = gauss(generator);
    useTrace(trace);
    signalRegion(0, 19000);
    baselineRegion(0, 1000);
    commit(sp, SPEC_SPECTRUM);
    // range off: entries 2 to 255
    specloadfitarray(loaded);
    EXPECT_EQ(numfitpts, 254);
    // range on, both cursors on one frequency: nothing to fit, and no fit
    ui::setCtrlVal(sp, SPEC_RANGE, 1);
    cursors(sp, SPEC_FITGRAPH, 1, 1.0, 1.0);
    ui::test::clearPopups();
    commit(sp, SPEC_FIT);
    EXPECT_EQ(numfitpts, 0);
    EXPECT_EQ(ui::test::popups().size(), 1u);
    // a range of 40 points exports 40 pairs of the fitted curve
    cursors(sp, SPEC_FITGRAPH, 1, fit_frequency[10] - 0.01, fit_frequency[49] + 0.01);
    numrestarts = 0;
    commit(sp, SPEC_FIT);
    EXPECT_EQ(numfitpts, 40);
    ui::test::queueFile(path("fit.asc"), true);
    commit(sp, SPEC_EXPORTFIT);
    std::ifstream fit(path("fit.asc"));
    int lines = 0;
    for (std::string line; std::getline(fit, line); ++lines) {
        float f = 0, s = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%g, %g", &f, &s), 2);
        EXPECT_FLOAT_EQ(f, fit_frequency[10 + lines]);
        EXPECT_FLOAT_EQ(s, fitarray[2][lines]);
    }
    EXPECT_EQ(lines, 40);
    // the exported spectrum is the one on display
    for (int selector : {1, 2, 3}) {
        ui::setCtrlVal(sp, SPEC_DISPLAY, selector);
        const bool there = std::filesystem::exists(path("spectrum.asc"));
        ui::test::queueFile(path("spectrum.asc"), !there);
        if (there) ui::test::queueYes();   // replace the export before
        commit(sp, SPEC_EXPORTSPEC);
        const float* shown = selectedSpectrum();
        std::ifstream in(path("spectrum.asc"));
        std::string line;
        for (int j = 0; j <= 5; ++j) std::getline(in, line);
        float f = 0, s = 0;
        std::sscanf(line.c_str(), "%g, %g", &f, &s);
        EXPECT_FLOAT_EQ(s, shown[5]) << selector;
    }
}

// A loaded spectrum is fitted over all its pairs, the first two too: a
// Lorentzian given as six pairs gives back its corner and G(0).
TEST_F(SpectrumTest, LoadedSpectrumIsFittedOverEveryPair) {
    CurveFit fit;
    const int sp = panelHandleSpec;
    const double corner = 1.5, g0 = 0.2;
    const double f[6] = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
    {
        std::ofstream out(path("lorentzian.asc"));
        out.precision(9);
        for (double x : f) out << x << ", " << g0 / (1.0 + (x / corner) * (x / corner)) << "\n";
    }
    ui::test::queueFile(path("lorentzian.asc"));
    commit(sp, SPEC_LOAD);
    ASSERT_EQ(SPECDATA, 2);
    ASSERT_EQ(numspecdatapts, 6);
    std::string named;
    ui::getCtrlVal(sp, SPEC_FILENAME, named);
    EXPECT_EQ(named, path("lorentzian.asc"));
    ui::setCtrlVal(sp, SPEC_DISPLAY, 3);
    ui::setCtrlVal(sp, SPEC_FC1, 0.5f);
    ui::setCtrlVal(sp, SPEC_G01, 0.05f);
    numiterations = 2000;
    commit(sp, SPEC_FIT);
    ASSERT_EQ(numfitpts, 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(fitarray[0][i], static_cast<float>(f[i]));
    EXPECT_NEAR(f_cutoff1, corner, 0.02 * corner);
    EXPECT_NEAR(f_gzero1, g0, 0.02 * g0);

    // With the range on, the pairs strictly between the cursors.
    ui::setCtrlVal(sp, SPEC_RANGE, 1);
    cursors(sp, SPEC_FITGRAPH, 1, 0.1, 1.5);
    specloadfitarray(fit);
    EXPECT_EQ(numfitpts, 3);
    EXPECT_FLOAT_EQ(fitarray[0][0], 0.25f);

    // A spectrum computed afterwards leaves out frequency 0 again.
    std::vector<float> trace(20000);
    std::mt19937 generator(8);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (float& v : trace) v = gauss(generator);
    useTrace(trace);
    ui::setCtrlVal(sp, SPEC_RANGE, 0);
    signalRegion(0, 19000);
    baselineRegion(0, 1000);
    commit(sp, SPEC_SPECTRUM);
    specloadfitarray(fit);
    EXPECT_EQ(numfitpts, 254);
    EXPECT_FLOAT_EQ(fitarray[0][0], fit_frequency[2]);
    ui::getCtrlVal(sp, SPEC_FILENAME, named);
    EXPECT_EQ(named, "") << "the spectrum is the trace's, from no file";
}

TEST_F(SpectrumTest, CornerBoxesShowTheirTimeConstants) {
    ui::test::userSetValue(panelHandleSpec, SPEC_FC1, 1.0);
    EXPECT_NEAR(value<double>(panelHandleSpec, SPEC_TAU1), 0.1592, 5e-5);
    ui::test::userSetValue(panelHandleSpec, SPEC_TWOCOMP, 1);
    int dimmed = 1;
    ui::getCtrlAttribute(panelHandleSpec, SPEC_FC2, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
    ui::test::userSetValue(panelHandleSpec, SPEC_FC2, 2.0);
    EXPECT_NEAR(value<double>(panelHandleSpec, SPEC_TAU2), 0.0796, 5e-5);
    ui::test::userSetValue(panelHandleSpec, SPEC_TWOCOMP, 0);
    ui::getCtrlAttribute(panelHandleSpec, SPEC_G02, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    ui::test::userSetValue(panelHandleSpec, SPEC_RANGE, 1);
    int colour = 0;
    ui::getCursorAttribute(panelHandleSpec, SPEC_FITGRAPH, 1, ui::ATTR_CURSOR_COLOR, colour);
    EXPECT_EQ(colour, ui::COLOR_GREEN);
    ui::test::userSetValue(panelHandleSpec, SPEC_RANGE, 0);
    ui::getCursorAttribute(panelHandleSpec, SPEC_FITGRAPH, 2, ui::ATTR_CURSOR_COLOR, colour);
    EXPECT_EQ(colour, ui::COLOR_TRANSPARENT);
}

// Fits two Lorentzians to the first `points` pairs as a loaded spectrum
// (every pair a spectral point) from the start the tests use, corners 0.1
// and 2 kHz, with the run seeds of `seed`.
void fitTwoLorentziansAsLoaded(int points, int seed) {
    const int sp = panelHandleSpec;
    numspecdatapts = i_numspectralpts = points;
    firstspecfitentry = 0;
    SPECDATA = 2;
    ui::setCtrlVal(sp, SPEC_DISPLAY, 3);
    ui::setCtrlVal(sp, SPEC_TWOCOMP, 1);
    ui::setCtrlVal(sp, SPEC_FC1, 0.1f);
    ui::setCtrlVal(sp, SPEC_FC2, 2.0f);
    ui::setCtrlVal(sp, SPEC_G01, 0.1f);
    ui::setCtrlVal(sp, SPEC_G02, 0.1f);
    testing::useRunSeeds(seed);
    ui::test::clearPopups();
    ui::test::fireEvent(sp, SPEC_FIT, ui::EVENT_COMMIT);
}

// Two Lorentzians, 0.05 / (1 + (f / 0.05 kHz)^2) + 0.002 / (1 + (f / 1 kHz)^2),
// on `points` points from 0.01 kHz in steps of 0.01 kHz with the
// Gamma-distributed scatter of a spectrum averaged over 50 segments (draw
// `seed`), as the third spectrum (fit_spectrum3) and in f and y.
void writeTwoLorentzianSpectrum(int points, unsigned seed, std::vector<double>& f, std::vector<double>& y) {
    std::mt19937 generator(seed);
    std::gamma_distribution<double> scatter(50.0, 1.0 / 50.0);
    f.assign(points, 0.0);
    y.assign(points, 0.0);
    for (int j = 0; j < points; ++j) {
        const double x = 0.01 * (j + 1);
        fit_frequency[j] = static_cast<float>(x);
        fit_spectrum3[j] = static_cast<float>(
            (0.05 / (1.0 + (x / 0.05) * (x / 0.05)) + 0.002 / (1.0 + x * x)) * scatter(generator));
        f[j] = fit_frequency[j];
        y[j] = fit_spectrum3[j];
    }
}

// Two Lorentzians, 0.05 / (1 + (f / 0.05 kHz)^2) + 0.002 / (1 + (f / 1 kHz)^2),
// on 512 points from 0.01 to 5.12 kHz with the Gamma-distributed scatter of
// a spectrum averaged over 50 segments, fitted from corners of 0.1 and 2 kHz,
// 20 data sets and start simplices: every fit ends at the least-squares
// minimum (within 0.1 % in the sum of squares) or says it is not to be
// trusted; none reports converged away from it (two corners merged into one,
// or a corner run off below every frequency of the spectrum). The minimum is
// computed here by variable projection over a dense grid of both corners,
// polished by Levenberg-Marquardt.
TEST_F(SpectrumTest, TwoLorentzianFitEndsAtTheLeastSquaresMinimumOrSaysItCannot) {
    const int sp = panelHandleSpec, M = 512;
    testing::FitSeries series;
    for (unsigned seed = 21; seed <= 40; ++seed) {
        std::vector<double> f, y;
        writeTwoLorentzianSpectrum(M, seed, f, y);
        const testing::TwoLorentzians minimum = testing::twoLorentzianMinimum(f, y);

        // The spectrum as a loaded one: every pair is a spectral point.
        fitTwoLorentziansAsLoaded(M, seed);
        const double squares = testing::lorentzianSquares(f, y, f_cutoff1, f_gzero1, f_cutoff2, f_gzero2);
        EXPECT_TRUE(series.record(squares <= 1.001 * minimum.squares, value<int>(sp, SPEC_RESULTCODE)))
            << "seed " << seed << " result " << value<int>(sp, SPEC_RESULTCODE) << ": sum of squares " << squares
            << " against the minimum " << minimum.squares << " at corners " << minimum.fc1 << " and " << minimum.fc2
            << " kHz; the fit ends at corners " << f_cutoff1 << " and " << f_cutoff2 << " kHz, G(0) " << f_gzero1
            << " and " << f_gzero2;
    }
    series.report("minimum");
}

// Two components fitted to a spectrum of one Lorentzian (0.05 / (1 + (f /
// 0.2 kHz)^2), exactly): the second component is not there to determine, and
// every fit says so, naming a corner, whether the two corners merged or one
// component vanished; the one that is there is fitted.
TEST_F(SpectrumTest, ASecondComponentTheSpectrumDoesNotHaveIsNamed) {
    const int sp = panelHandleSpec, M = 512;
    for (int j = 0; j < M; ++j) {
        const double x = 0.01 * (j + 1);
        fit_frequency[j] = static_cast<float>(x);
        fit_spectrum3[j] = static_cast<float>(0.05 / (1.0 + (x / 0.2) * (x / 0.2)));
    }
    for (int seed = 1; seed <= 5; ++seed) {
        fitTwoLorentziansAsLoaded(M, seed);
        EXPECT_NE(value<int>(sp, SPEC_RESULTCODE), 1) << "seed " << seed;
        ASSERT_TRUE(testing::saysNotToBeTrusted()) << "seed " << seed;
        const std::string& text = ui::test::lastPopup().text;
        EXPECT_TRUE(text.find("Fc1") != std::string::npos || text.find("Fc2") != std::string::npos) << text;
        const bool firstHolds = std::fabs(f_cutoff1 - 0.2f) < 0.002f && std::fabs(f_gzero1 - 0.05f) < 0.002f;
        const bool secondHolds = std::fabs(f_cutoff2 - 0.2f) < 0.002f && std::fabs(f_gzero2 - 0.05f) < 0.002f;
        const bool merged = std::fabs(f_cutoff1 - 0.2f) < 0.002f && std::fabs(f_cutoff2 - 0.2f) < 0.002f &&
                            std::fabs(f_gzero1 + f_gzero2 - 0.05f) < 0.002f;
        EXPECT_TRUE(firstHolds || secondHolds || merged)
            << "seed " << seed << ": corners " << f_cutoff1 << ", " << f_cutoff2 << " G(0) " << f_gzero1 << ", "
            << f_gzero2;
    }
}

// The spectrum of the two-Lorentzian test above (draws 21 to 24) fitted with
// G(0) 1 alone limited, to 0.01 (corners 0.001 to 10 kHz, G(0) 2 up to 1):
// its least-squares minimum (variable projection over both corners,
// lorentzian_minimum.h) puts the small component (G(0) 0.002 at 1 kHz)
// first, inside every limit. Each fit ends there (within 0.1 % in the sum of
// squares) without naming a limit, from the start the tests use (G(0) 1 of
// 0.1 moved into its range). Without the mend draw 23 stayed in the order
// its start gave and ended with G(0) 1 on its limit at twice the least sum
// of squares.
TEST_F(SpectrumTest, UnderALimitOfOneComponentTheFitTriesTheOtherOrder) {
    testing::keep(spec_hiloparameter);
    const int sp = panelHandleSpec, M = 512;
    for (unsigned seed = 21; seed <= 24; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::vector<double> f, y;
        writeTwoLorentzianSpectrum(M, seed, f, y);
        const testing::TwoLorentzians minimum = testing::twoLorentzianMinimum(f, y);
        const double limits[5][2] = {{0.0, 0.0}, {0.001, 10.0}, {1e-12, 0.01}, {0.001, 10.0}, {1e-12, 1.0}};
        for (int p = 1; p <= 4; ++p) {
            spec_hiloparameter[p][0] = limits[p][0];
            spec_hiloparameter[p][1] = limits[p][1];
        }
        FITLIMITS = 1;
        expmodel = -8;
        SetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
        fitTwoLorentziansAsLoaded(M, static_cast<int>(seed));
        const double squares = testing::lorentzianSquares(f, y, f_cutoff1, f_gzero1, f_cutoff2, f_gzero2);
        const double small = std::min(minimum.g1, minimum.g2);
        ASSERT_LE(small, 0.01) << "the case: the least lies inside the limits in one order";
        EXPECT_LE(f_gzero1, 0.01f);
        EXPECT_LE(squares, 1.001 * minimum.squares)
            << "the fit ends at corners " << f_cutoff1 << " and " << f_cutoff2 << " kHz, G(0) " << f_gzero1 << " and "
            << f_gzero2 << "; the minimum at " << minimum.fc1 << " and " << minimum.fc2 << " kHz";
        EXPECT_FALSE(testing::saysNotToBeTrusted()) << ui::test::lastPopup().text;
        EXPECT_EQ(value<int>(sp, SPEC_RESULTCODE), 1);
    }
    FITLIMITS = 0;
}

}  // namespace
}  // namespace ivale
