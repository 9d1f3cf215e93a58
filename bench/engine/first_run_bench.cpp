// The first run after the program starts against the runs after it: a
// three-state chain integrated by fixed-step Runge-Kutta over a record of
// 2,000,000 samples. The first run is the first benchmark of this program and
// runs once, on an occupancy matrix that nothing has touched yet; the
// difference to a later run is what the first run pays for memory.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/run_progress.h"
#include "core/shared_state.h"
#include "core/simulation_run.h"
#include "core/startup.h"
#include "model/grid_links.h"

namespace ivale {
namespace {

constexpr int SAMPLES = 2000000;

void threeStateChain() {
    static bool ready = false;
    if (!ready) {
        initSharedState();
        ready = true;
    }
    RunProgressHooks h;
    h.showProgress = [](double) {};
    h.processEvents = [] {};
    h.readStopToggle = [] { return 0; };
    h.setStopToggle = [](int) {};
    setRunProgressHooks(h);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        *stateSwitch[s] = iSonoff[s] = s <= 3 ? 1 : 0;
        f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
        monitoredstate[s] = s == 3 ? 1 : 0;
    }
    *gridRateOn[1] = 1000.0;
    *gridRateOff[1] = 100.0;
    *gridRateOn[2] = 500.0;
    *gridRateOff[2] = 50.0;
    i_ModelInterface = 1;
    adinterval = 0.01f;
    f_integrationsteps = 0.005f;
    i_IntegrateMonteCarlo = 0;
    i_pApS = 3;
}

void BM_FirstRunTwoMillionSamples(benchmark::State& state) {
    threeStateChain();
    for (auto _ : state) fourstate(SAMPLES);
    benchmark::DoNotOptimize(y[3][SAMPLES]);
}
BENCHMARK(BM_FirstRunTwoMillionSamples)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterRunTwoMillionSamples(benchmark::State& state) {
    threeStateChain();
    for (auto _ : state) fourstate(SAMPLES);
    benchmark::DoNotOptimize(y[3][SAMPLES]);
}
BENCHMARK(BM_LaterRunTwoMillionSamples)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ivale
