// Waveform average: adding one episode of a full store (500,001 samples) and
// the least-squares alignment search for rising phases of 25 to 400 samples
// (2c candidates of c samples each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/wave_average.h"

namespace {

// Builds a ramp episode that is 0 before onset, rises linearly over rise samples, then holds at 1;
// with onset 1000 and rise 50, sample 1025 is 0.5.
std::vector<float> episode(int length, int onset, int rise) {
    std::vector<float> e(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        e[std::size_t(i)] = i < onset ? 0.0f : (i < onset + rise ? float(i - onset) / rise : 1.0f);
    return e;
}

void BM_AddEpisodeToFullStore(benchmark::State& state) {
    const int length = ivale::WAVE_AVERAGE_CAPACITY;
    const std::vector<float> e = episode(length, 1000, 50);
    // The store is cleared only once, so every timed iteration adds onto the episodes already
    // summed.
    ivale::clearWaveStore();
    for (auto _ : state) benchmark::DoNotOptimize(ivale::addToWaveAverage(e.data(), length, 13, 0.0f, 0.0f, 1.0f));
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_AddEpisodeToFullStore)->Unit(benchmark::kMillisecond);

// The episode's ramp starts 17 samples after the template's, whose values are scaled by 100, and
// every count is 1.
void BM_LeastSquaresAlignment(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const int length = 100000;
    const std::vector<float> e = episode(length, 20000 + 17, c / 2);
    std::vector<float> templ = episode(length, 20000, c / 2), counts(std::size_t(length), 1.0f);
    for (float& v : templ) v *= 100.0f;
    // For c = 100 both ramps rise over 50 samples, and the positions passed are 20042 for the
    // episode and 20025 for the template, which keeps the 17-sample offset between them.
    for (auto _ : state)
        benchmark::DoNotOptimize(ivale::waveAlignSearch(e.data(), length, templ.data(), counts.data(), 20000 + c / 4 + 17,
                                                        2 * c, 20000 + c / 4, c, 0.0f, 1.0f));
}
BENCHMARK(BM_LeastSquaresAlignment)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
