// Speed of the simulation engine: fixed-step Runge-Kutta over a million
// samples, Monte Carlo channels, and the Q-matrix solution.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/qmatrix.h"
#include "core/run_progress.h"
#include "core/shared_state.h"
#include "core/simulation_run.h"
#include "core/startup.h"
#include "model/grid_links.h"

namespace ivale {
namespace {

void quietProgress() {
    RunProgressHooks h;
    h.showProgress = [](double) {};
    h.processEvents = [] {};
    h.readStopToggle = [] { return 0; };
    h.setStopToggle = [](int) {};
    setRunProgressHooks(h);
}

void baseState() {
    static bool ready = false;
    if (!ready) {
        initSharedState();
        ready = true;
    }
    quietProgress();
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) std::fill(fp_stim[row], fp_stim[row] + MAXDATAPTS, 0.0f);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        *stateSwitch[s] = iSonoff[s] = 0;
        f_initialconditions[s] = 0.0f;
        monitoredstate[s] = 0;
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            for (int c = 1; c <= 6; ++c) (*kconc[c])[i][j] = 0;
            kivolt[i][j] = 0;
        }
    i_ModelInterface = 1;
    adinterval = 0.01f;
    f_integrationsteps = 0.005f;
    MULTIPLESUBUNITS = 0;
    CALCEQUILPROB = 0;
    numpasses = 1;
    i_runinterval = 0;
    i_reseedsimulation = 0;
    i_autoanalyze = 0;
    AUTOSAVE = 0;
    i_pApS = 3;
    f_initialconditions[1] = 1.0f;
}

// A linear five-state scheme 1-2-3-4-5 on the first grid row.
void fiveStateScheme() {
    baseState();
    const double on[] = {0, 2000.0, 800.0, 400.0, 3000.0};
    const double off[] = {0, 500.0, 600.0, 150.0, 900.0};
    for (int n = 1; n <= 4; ++n) {
        *gridRateOn[n] = on[n];
        *gridRateOff[n] = off[n];
    }
    for (int s = 1; s <= 5; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    monitoredstate[5] = 1;
}

// All 20 states and 31 links, every rate voltage dependent, under a voltage
// protocol of steps.
void fullGridVoltage(int samples) {
    baseState();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        *gridRateOn[n] = 200.0 + 37.0 * n;
        *gridRateOff[n] = 150.0 + 23.0 * n;
        kivolt[a][b] = kivolt[b][a] = 1;
        kvolt1[a][b] = 0.8f;
        kvolt1[b][a] = -0.6f;
    }
    for (int s = 1; s <= NUM_STATES; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    monitoredstate[20] = 1;
    for (int t = 0; t <= samples; ++t) fp_stim[0][t] = (t / 100000) % 2 == 0 ? -0.08f : 0.0f;
}

void BM_FixedStepFiveStates(benchmark::State& state) {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 0;
    for (auto _ : state) fourstate(1000000);
    benchmark::DoNotOptimize(y[5][1000001]);
}
BENCHMARK(BM_FixedStepFiveStates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FixedStepTwentyStateGridWithVoltage(benchmark::State& state) {
    fullGridVoltage(1000001);
    i_IntegrateMonteCarlo = 0;
    for (auto _ : state) fourstate(1000000);
    benchmark::DoNotOptimize(y[20][1000001]);
}
BENCHMARK(BM_FixedStepTwentyStateGridWithVoltage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonteCarloThousandChannels(benchmark::State& state) {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 1000;
    for (auto _ : state) fourstate(100000);
    benchmark::DoNotOptimize(y[5][100000]);
}
BENCHMARK(BM_MonteCarloThousandChannels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MonteCarloThousandChannelsVoltageSteps(benchmark::State& state) {
    fullGridVoltage(100001);
    for (int t = 0; t <= 100001; ++t) fp_stim[0][t] = (t / 20000) % 2 == 0 ? -0.08f : 0.0f;
    // The grid's states have up to four exits: fit for Monte Carlo.
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 1000;
    for (auto _ : state) fourstate(100000);
    benchmark::DoNotOptimize(y[20][100000]);
}
BENCHMARK(BM_MonteCarloThousandChannelsVoltageSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SolveQTwentyStates(benchmark::State& state) {
    fullGridVoltage(10);
    for (auto _ : state) benchmark::DoNotOptimize(SolveQ(0, 1));
}
BENCHMARK(BM_SolveQTwentyStates)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ivale
