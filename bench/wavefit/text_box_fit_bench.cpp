// A long waveform rate fit with the program's panels in place, so that
// every line the fit writes goes into the fitting panel's text box: the free
// fit of the eight rates of the five-state scheme (five_state_scheme.h: 5000
// evaluations, 3 runs) from start 7, once with the text box keeping every
// line (`lines` at the end) and once with it emptied at every pass of the
// search. The two take about the same time when a line put into a long text
// box costs what one line costs. `user_s` and `system_s` are the process's
// user and kernel seconds over the fits, `minor_faults` its page faults:
// the runs of the fit clear and write only their short sweeps, so the
// kernel's share stays small, also where the system backs the trace with
// large pages (as one whose transparent large pages are always on does:
// the last benchmark asks for them, bench/process_usage.h).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/five_state_fit.h"
#include "bench/process_usage.h"
#include "bench/program_start.h"
#include "bench/wave_fit_runs.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#ifdef IVALE_HAVE_QT
#include "platform/ui/qt/ui_qt.h"
#endif
#include "shared/panels.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/five_state_scheme.h"
#include "wavefit/fit_command_steps.h"

namespace {

using namespace ivale;

// The program's panels as start-up loads them, on the Qt front end
// (offscreen) where the build has it, not shown: what is timed is the fit
// and the controls it changes, their mirrors in the front end's widgets
// included, without the drawing of windows.
void startProgramOnce() {
#ifdef IVALE_HAVE_QT
    benchstart::startProgramOnce(ui::installQtFrontend);
#else
    benchstart::startProgramOnce(nullptr);
#endif
}

void emptyTheTextBox() { ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, ""); }

void fiveStateFit(benchmark::State& state, void (*everyPass)()) {
    startProgramOnce();
    double evaluations = 0.0, lines = 0.0;
    benchusage::Usage used;
    for (auto _ : state) {
        state.PauseTiming();
        benchfit::setFiveStateRateFit();
        testing::useRunSeeds(7);
        double rates[testing::FIVE_STATE_RATES];
        testing::fiveStateStart(7, rates);
        testing::setFiveStateRates(rates);
        emptyTheTextBox();
        WAVEFORMFITTING = 1;
        setWaveFitEventHook(everyPass);
        state.ResumeTiming();
        const benchusage::Usage from = benchusage::Usage::now();
        WaveFit fit;
        benchfit::waveFitRuns(fit, evaluations);
        used += benchusage::Usage::now() - from;
        state.PauseTiming();
        setWaveFitEventHook(nullptr);
        WAVEFORMFITTING = 0;
        int n = 0;
        ui::getNumTextBoxLines(panelHandleFitData, FITDATA_TEXTBOX, n);
        lines += n;
        state.ResumeTiming();
    }
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
    state.counters["lines"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
    used.report(state);
}

void BM_FiveStateFitTextBoxKept(benchmark::State& state) { fiveStateFit(state, nullptr); }
BENCHMARK(BM_FiveStateFitTextBoxKept)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FiveStateFitTextBoxEmptiedEveryPass(benchmark::State& state) { fiveStateFit(state, emptyTheTextBox); }
BENCHMARK(BM_FiveStateFitTextBoxEmptiedEveryPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with the trace backed by large pages: last, as the advice holds
// for the rest of the process.
void BM_FiveStateFitTextBoxEmptiedEveryPassTraceOnLargePages(benchmark::State& state) {
    benchusage::askLargePages(fp_output, sizeof fp_output);
    fiveStateFit(state, emptyTheTextBox);
}
BENCHMARK(BM_FiveStateFitTextBoxEmptiedEveryPassTraceOnLargePages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
