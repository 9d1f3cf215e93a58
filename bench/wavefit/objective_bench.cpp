// One evaluation of the waveform fit's rate objective over all 15 trace
// slots: unpack the trial rates, simulate each slot (about 1,100 samples,
// fixed-step Runge-Kutta), align by least squares, compare 250 points each;
// with the process's user and kernel seconds and page faults
// (bench/process_usage.h), once more with the trace on large pages.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis/simplex.h"
#include "bench/process_usage.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/rate_objective.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"

namespace {

using namespace ivale;

void prepare(int states) {
    initSharedState();
    resetWaveFitSettings();
    adinterval = 0.01f;
    i_IntegrateMonteCarlo = 0;
    f_integrationsteps = 0.005f;
    i_pApS = 3;
    MULTIPLESUBUNITS = 0;
    WAVEEQUILPROB = 1;
    ul_numevents = 1;
    // a chain 1 - 2 - ... - states along the first grid row and down
    const int chain[5] = {1, 2, 3, 4, 5};
    for (int s = 0; s < states; ++s) *stateSwitch[chain[s]] = iSonoff[chain[s]] = 1;
    for (int n = 1; n < states; ++n) {
        *gridRateOn[n] = 300.0 * n;
        *gridRateOff[n] = 100.0 * n;
    }
    kconc1[1][2] = 1;
    monitoredstate[states] = 1;
    i_ModelInterface = 1;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        i_numcurves_to_fit[n] = 1;
        FITDATATRACE[n] = 1;
        slotDataWritten[n] = slotStimWritten[n] = true;
        for (int i = 0; i < 2000; ++i) {
            fp_output_fit[n][i] = static_cast<float>(0.5 * (1.0 - std::exp(-i / (50.0 + n))));
            fp_conc_fit[n][1][i] = i >= 450 ? 1e-4f * n : 0.0f;
        }
    }
    i_alignrange = 1;
    i_numcurves = NUM_SLOTS;
    LoadWaveFitArrays();
    expmodel = 10;
    WAVE_FITLIMITS = 1;
    wave_hiloparameter[1][0] = wave_hiloparameter[2][0] = 1.0;
    wave_hiloparameter[1][1] = wave_hiloparameter[2][1] = 1e9;
    WAVEFORMFITTING = 1;
}

void BM_RateObjectiveFifteenSlots(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    // The binding link's two rates, rows 1 and 2 of the parameter list.
    FreeRates free;
    free.rows = {1, 2};
    free.codes = {1, -1};
    free.values = {3e6, 120.0};
    const benchusage::Usage from = benchusage::Usage::now();
    for (auto _ : state) {
        double squares = wave_sumofsquares(free, free.values);
        benchmark::DoNotOptimize(squares);
    }
    (benchusage::Usage::now() - from).report(state);
    WAVEFORMFITTING = 0;
    state.counters["slots"] = NUM_SLOTS;
}
BENCHMARK(BM_RateObjectiveFifteenSlots)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// The same, five states, with the trace backed by large pages: last, as the
// advice holds for the rest of the process.
void BM_RateObjectiveFifteenSlotsTraceOnLargePages(benchmark::State& state) {
    benchusage::askLargePages(fp_output, sizeof fp_output);
    BM_RateObjectiveFifteenSlots(state);
}
BENCHMARK(BM_RateObjectiveFifteenSlotsTraceOnLargePages)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
