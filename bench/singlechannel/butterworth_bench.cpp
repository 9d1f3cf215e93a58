// Speed of the Butterworth filters of the variance and spectrum analyses on a
// full-length trace (2,000,001 samples at 100 kHz, the default corners),
// against a plain cascade of the same second-order sections written here:
// one pass, sample after sample through every section in double precision,
// transposed direct form II, the state of the sections in an array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/aal/aal.h"

namespace {

using ivale::aal::BiquadSection;

constexpr int SAMPLES = 2000001;
constexpr double FS = 100000.0;
constexpr double HIGH_PASS = 1.0;
constexpr double LOW_PASS = 4000.0;
constexpr int ORDER = 8;

// Built on the first call and kept in a static, so every benchmark filters the same samples: a
// level of 3 that rises by 2 on every other block of 50,000 samples, a slow sine of about 3,142
// samples per cycle, and noise within ±0.1.
const std::vector<double>& trace() {
    static std::vector<double> x;
    if (x.empty()) {
        x.resize(SAMPLES);
        unsigned state = 12345u;
        for (int i = 0; i < SAMPLES; ++i) {
            // A linear congruential step that wraps modulo 2^32; the fixed seed makes the noise
            // identical from run to run.
            state = state * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give a value in [0, 1), which is then shifted to
            // [-0.5, 0.5).
            const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
            x[i] = 3.0 + ((i / 50000) % 2) * 2.0 + std::sin(0.002 * i) + 0.2 * noise;
        }
    }
    return x;
}

void plainCascade(const std::vector<BiquadSection>& sections, const double* x, int n, double* y) {
    const std::size_t count = sections.size();
    // Two delay values per section, zeroed on every call so each pass starts from rest; sections
    // run in vector order, each one's output feeding the next.
    std::vector<double> z(2 * count, 0.0);
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        for (std::size_t s = 0; s < count; ++s) {
            const BiquadSection& c = sections[s];
            const double out = c.b0 * v + z[2 * s];
            // The first delay is read into out before it is overwritten, and the second is read
            // here before its own update below; swapping these two lines would feed a section its
            // new state.
            z[2 * s] = c.b1 * v - c.a1 * out + z[2 * s + 1];
            z[2 * s + 1] = c.b2 * v - c.a2 * out;
            v = out;
        }
        y[i] = v;
    }
}

void BM_ButterworthHighPass(benchmark::State& state) {
    const std::vector<double>& x = trace();
    std::vector<double> y(SAMPLES, 0.0);
    for (auto _ : state) ivale::aal::Bw_HPF(x.data(), SAMPLES, FS, HIGH_PASS, ORDER, y.data());
    benchmark::DoNotOptimize(y.data());
}
BENCHMARK(BM_ButterworthHighPass)->Unit(benchmark::kMillisecond);

void BM_PlainCascadeHighPass(benchmark::State& state) {
    const std::vector<double>& x = trace();
    std::vector<double> y(SAMPLES, 0.0);
    // The sections are designed before the timed loop, so only the filtering is timed.
    const std::vector<BiquadSection> sections = ivale::aal::highPassSections(FS, HIGH_PASS, ORDER);
    for (auto _ : state) plainCascade(sections, x.data(), SAMPLES, y.data());
    benchmark::DoNotOptimize(y.data());
}
BENCHMARK(BM_PlainCascadeHighPass)->Unit(benchmark::kMillisecond);

void BM_ButterworthBandPass(benchmark::State& state) {
    const std::vector<double>& x = trace();
    std::vector<double> y(SAMPLES, 0.0);
    for (auto _ : state) ivale::aal::Bw_BPF(x.data(), SAMPLES, FS, HIGH_PASS, LOW_PASS, ORDER, y.data());
    benchmark::DoNotOptimize(y.data());
}
BENCHMARK(BM_ButterworthBandPass)->Unit(benchmark::kMillisecond);

void BM_PlainCascadeBandPass(benchmark::State& state) {
    const std::vector<double>& x = trace();
    std::vector<double> y(SAMPLES, 0.0);
    const std::vector<BiquadSection> sections = ivale::aal::bandPassSections(FS, HIGH_PASS, LOW_PASS, ORDER);
    for (auto _ : state) plainCascade(sections, x.data(), SAMPLES, y.data());
    benchmark::DoNotOptimize(y.data());
}
BENCHMARK(BM_PlainCascadeBandPass)->Unit(benchmark::kMillisecond);

}  // namespace
