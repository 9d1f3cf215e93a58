// The Analyze button against the fit it runs: a press of the analysis
// panel's Analyze button on a noisy one-exponential decay (the measures, the
// fit of `points` points with its restarts and its verdict, the markers and
// curve drawn, the results table's row, all committed whole), and the same
// fit run directly on a fit value of its own (loader, then numrestarts + 1
// simplex runs). Both start from the same seeds and end with the same
// evaluations (`last_run_evaluations`) and time constant. Arguments: the
// fit's points and the trace's samples; the press reports its user and
// kernel seconds and page faults, and runs once more, last, with the fit's
// arrays backed by large pages (bench/process_usage.h). Keeping the press
// whole costs what the fit writes: on a trace of 20,000 samples the press
// takes little more than the fit. On a trace of 1.2 million the press also
// plots the trace again between the fitted curve's two lines, which costs
// what the trace's length costs. Headless panels, loaded as start-up loads
// them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/results_table.h"
#include "analysis/simplex.h"
#include "bench/process_usage.h"
#include "bench/program_start.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/fit_state.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/panels.h"
#include "tests/analysis/response_windows.h"
#include "tests/run_seeds.h"

namespace {

using namespace ivale;

// A baseline of 1.0, a fall over 10 samples from sample 1000 to -99 at
// sample 1010, then a decay of 5 ms back to the baseline, with noise of
// 0.5 (sd), sampled at 0.01 ms: the fit's window starts at the peak.
void loadDecay(int points, int fitParse, int length) {
    benchstart::startProgramOnce(nullptr);
    adinterval = 0.01f;
    ul_length = length;
    std::mt19937 generator(17);
    std::normal_distribution<double> noise(0.0, 0.5);
    for (int i = 0; i < ul_length; ++i) {
        const double clean = i < 1000   ? 1.0
                             : i < 1010 ? 1.0 - 100.0 * (i - 1000) / 10.0
                                        : 1.0 - 100.0 * std::exp(-(i - 1010) * 0.01 / 5.0);
        fp_output[i] = static_cast<float>(clean + noise(generator));
    }
    holdTrace();
    DATAPRESENT = 1;
    testing::useResponseWindows();
    expmodel = 1;
    numfitpts = points;
    parse = fitParse;
    startfitpts = 0;
    numdualfitpts = 0;
    DUALFIT = 0;
    numiterations = 300;
    numrestarts = 2;
    anfractolerance = 1e-6;
    FITLIMITS = 0;
    FIXED = 0;
    AUTOFITPARMS = 1;
    AUTOSAVEMEASURES = 0;
    SetAnValues();
    ClearTable();
}

// Every fit from the same seeds and the same offset (the loader starts the
// amplitude from the offset of the fit before).
void startFrom() {
    testing::useRunSeeds(3);
    offset = 0.0;
    itableposition = 1;
}

void analyzePress(benchmark::State& state) {
    loadDecay(int(state.range(0)), 1, int(state.range(1)));
    const benchusage::Usage from = benchusage::Usage::now();
    double evaluations = 0.0;
    for (auto _ : state) {
        startFrom();
        ui::test::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        evaluations += numeval;
        benchmark::DoNotOptimize(tau1);
    }
    (benchusage::Usage::now() - from).report(state);
    state.counters["last_run_evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
    state.counters["tau1"] = tau1;
}

// The same fit as the press runs, on the measures the press took.
void fitDirectly(benchmark::State& state) {
    loadDecay(int(state.range(0)), 1, int(state.range(1)));
    startFrom();
    ui::test::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    double evaluations = 0.0;
    for (auto _ : state) {
        startFrom();
        CurveFit fit;
        loadfitarray(fit);
        simplexRuns(fit, 2, numrestarts + 2);
        evaluations += numeval;
        benchmark::DoNotOptimize(tau1);
    }
    state.counters["last_run_evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
    state.counters["tau1"] = tau1;
}

void BM_AnalyzePressOneExponential(benchmark::State& state) { analyzePress(state); }
BENCHMARK(BM_AnalyzePressOneExponential)
    ->Args({1000, 20000})
    ->Args({10000, 20000})
    ->Args({1000, 1200000})
    ->Unit(benchmark::kMicrosecond);

void BM_AnalyzeFitDirectlyOneExponential(benchmark::State& state) { fitDirectly(state); }
BENCHMARK(BM_AnalyzeFitDirectlyOneExponential)
    ->Args({1000, 20000})
    ->Args({10000, 20000})
    ->Args({1000, 1200000})
    ->Unit(benchmark::kMicrosecond);

// The press with the fit's arrays backed by large pages: last, as the advice
// holds for the rest of the process.
void BM_AnalyzePressOneExponentialOnLargePages(benchmark::State& state) {
    benchusage::askLargePages(xarray, sizeof xarray);
    benchusage::askLargePages(yarray, sizeof yarray);
    benchusage::askLargePages(fitarray, sizeof fitarray);
    analyzePress(state);
}
BENCHMARK(BM_AnalyzePressOneExponentialOnLargePages)->Args({1000, 20000})->Unit(benchmark::kMicrosecond);

}  // namespace
