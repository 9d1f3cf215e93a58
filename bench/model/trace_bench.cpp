// Gaussian filter of a full-capacity trace (in place, no trace-sized buffer)
// and the cubic spline resampling of adaptive points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/noise_filter.h"
#include "engine/gaussian_filter.h"
#include "shared/shared_state.h"
#include "engine/spline.h"

namespace ivale {
namespace {

// The argument is the corner in tenths of a kHz (200 gives 20 kHz). GaussianFilter works on x in
// place, so each iteration filters the previous iteration's output rather than the fresh sine.
void BM_GaussianFilterFullTrace(benchmark::State& state) {
    const float fc = static_cast<float>(state.range(0)) / 10.0f;  // kHz
    adinterval = 0.01f;
    ul_length = MAXDATAPTS;
    std::vector<float> x(MAXDATAPTS);
    for (int t = 0; t < MAXDATAPTS; ++t) x[t] = std::sin(0.001f * t);
    for (auto _ : state) {
        GaussianFilter(x.data(), fc);
        benchmark::DoNotOptimize(x.data());
    }
    // Items are samples, so the reported rate is samples filtered per second.
    state.SetItemsProcessed(state.iterations() * MAXDATAPTS);
}
// 20 kHz (half-width 2 samples), 2 kHz (26), 0.2 kHz (265)
BENCHMARK(BM_GaussianFilterFullTrace)->Arg(200)->Arg(20)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SplineResample(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The spline arrays are indexed from 1, so element 0 is left unused and each vector holds n +
    // 1 values.
    std::vector<float> x(n + 1), y(n + 1), y2(n + 1);
    for (int p = 1; p <= n; ++p) {
        x[p] = 0.01f * (p - 1) * (1.0f + 0.5f * std::sin(0.1f * p) * 0.1f);
        y[p] = std::exp(-0.001f * p);
    }
    for (auto _ : state) {
        spline(x.data(), y.data(), n, 0.0f, 0.0f, y2.data());
        float sum = 0.0f;
        // Query points run from 0 to 9.9999. With 1000 knots x ends near 10, so the queries span
        // the whole table; with 100000 knots x reaches about 1000, so only about the first
        // hundredth is visited.
        for (int j = 0; j < 100000; ++j) sum += st_splint(x.data(), y.data(), y2.data(), n, 0.0001f * j);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SplineResample)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ivale
