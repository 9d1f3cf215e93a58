// Speed of the response fits: a double-exponential fit to 17,000 points, as
// the analysis panel runs it (loader, then numrestarts + 1 simplex runs).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "engine/random_numbers.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "fitlimits/fit_limit_tables.h"

namespace {

using namespace ivale;

void prepareDoubleExponential() {
    ul_length = 20000;
    adinterval = 0.01f;
    for (int k = 0; k < ul_length; k++) {
        const double t = k * static_cast<double>(adinterval) - 1.0;
        fp_output[k] = static_cast<float>(t < -1e-6 ? 0.0 : -30.0 * std::exp(-t / 1.0) - 20.0 * std::exp(-t / 20.0) + 2.0);
    }
    baseline = 0.0f;
    expmodel = 2;
    ipeakposition = 100;
    numfitpts = MAXFITPTS;
    parse = 1;
    startfitpts = 0;
    DUALFIT = 0;
    numiterations = 300;
    numrestarts = 2;
    fractolerance = 1e-6;
    FITLIMITS = 0;
    FIXED = 0;
    AUTOFITPARMS = 0;
    fvparameters[1] = -60.0;
    fvparameters[2] = 2.0;
    fvparameters[3] = -40.0;
    fvparameters[4] = 40.0;
    fvparameters[5] = 4.0;
}

void BM_DoubleExponentialFit17000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        prepareDoubleExponential();
        seed1 = 1234.0;
        seed2 = 5678.0;
        seed3 = 9012.0;
        state.ResumeTiming();
        loadfitarray();
        for (int k = 2; k <= numrestarts + 2; k++) {
            firstvertex(k);
            simplex();
            extract(1);
        }
        benchmark::DoNotOptimize(tau2);
    }
    state.counters["tau1"] = tau1;
    state.counters["tau2"] = tau2;
    state.counters["points"] = numfitpts;
}
BENCHMARK(BM_DoubleExponentialFit17000)->Unit(benchmark::kMillisecond);

void BM_DoubleExponentialObjective17000(benchmark::State& state) {
    prepareDoubleExponential();
    loadfitarray();
    for (auto _ : state) {
        sumofsquares(0);
        benchmark::DoNotOptimize(vertex[0][0]);
    }
}
BENCHMARK(BM_DoubleExponentialObjective17000)->Unit(benchmark::kMicrosecond);

}  // namespace
