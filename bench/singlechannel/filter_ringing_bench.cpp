// Speed of the filtered variance's ringing check on a full-length trace
// (2,000,001 samples at 100 kHz, the default 1 Hz high-pass corner): a
// noisy current stepping every 50,000 samples, in 20 and in 1000 fractions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/aal/aal.h"
#include "shared/shared_state.h"
#include "singlechannel/filter_ringing.h"
#include "singlechannel/variance_state.h"

namespace {

constexpr int SAMPLES = 2000001;
constexpr double FS = 100000.0;
constexpr double HIGH_PASS = 1.0;

void highPass(double* x, int n) { ivale::aal::Bw_HPF(x, n, FS, HIGH_PASS, 8, x); }

void prepareTrace() {
    static bool made = false;
    if (made) return;
    made = true;
    ivale::ul_length = SAMPLES;
    std::vector<double> x(SAMPLES);
    unsigned state = 12345u;
    for (int i = 0; i < SAMPLES; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
        x[i] = 3.0 + ((i / 50000) % 2) * 2.0 + std::sin(0.002 * i) + 0.2 * noise;
        ivale::fp_output[i] = static_cast<float>(x[i]);
    }
    highPass(x.data(), SAMPLES);
    for (int i = 0; i < SAMPLES; ++i) ivale::f_filter[i] = static_cast<float>(x[i]);
}

void BM_FilterRinging(benchmark::State& state) {
    prepareTrace();
    const int fractions = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const ivale::FilterRinging r = ivale::filterRinging(0, SAMPLES - 1, fractions, highPass);
        benchmark::DoNotOptimize(r.fractions);
    }
}
BENCHMARK(BM_FilterRinging)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
