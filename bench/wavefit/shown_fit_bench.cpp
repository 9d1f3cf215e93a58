// A long waveform rate fit as the user watches it: the free fit of the eight
// rates of the five-state scheme (five_state_scheme.h: about 6,500
// evaluations over 3 runs) from start 7, run as the Start button runs it
// (long work on the fitting panel's stop toggle, every trial drawn on the
// main graph, the fitted traces on the fit graph at every pass, the events
// processed three times a pass) with the main window and the fitting panel
// shown.
//
// Built twice: on the Qt front end (offscreen), where the graphs, the text
// box and the indicators are drawn as the fit goes (wavefit_shown_fit_bench),
// and on the headless front end, where the same fit changes the same
// controls and nothing is drawn (wavefit_headless_fit_bench). The two differ
// by what the display costs; the display is bounded when the shown fit takes
// about the time of the headless one. On the Qt front end, also the time a
// Stop clicked during such a fit takes to end it (BM_StopDuringLongFit).
#include <benchmark/benchmark.h>

#include "bench/five_state_fit.h"
#include "bench/program_start.h"
#include "bench/wave_fit_runs.h"
#include "core/stimulus_panel.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#ifdef IVALE_BENCH_QT
#include <QAbstractButton>
#include <QTimer>
#include <chrono>

#include "platform/ui/qt/ui_qt.h"
#endif
#include "shared/panels.h"
#include "shared/wavefit_state.h"
#include "tests/wavefit/five_state_on_panels.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"

namespace {

using namespace ivale;

// The main window shown maximized with the model and the stimulus drawn,
// as start-up leaves it.
void showMainWindow() {
    SetKValues();
    ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(panelHandle);
    SetupModel();
    SetupStimulusModel();
    ui::processDrawEvents();
}

void startProgramOnce() {
#ifdef IVALE_BENCH_QT
    benchstart::startProgramOnce(ui::installQtFrontend, showMainWindow);
#else
    benchstart::startProgramOnce(nullptr, showMainWindow);
#endif
}

void BM_LongFiveStateFit(benchmark::State& state) {
    startProgramOnce();
    double evaluations = 0.0, plots = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        benchfit::setFiveStateRateFit();
        testing::showFiveStateStart(7);
        ui::processDrawEvents();
        state.ResumeTiming();
        {
            WaveFittingScope fitting;
            ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
            WaveFit fit;
            benchfit::waveFitRuns(fit, evaluations);
            ShowCurrentFittedTrace();
        }
        ui::processDrawEvents();
        state.PauseTiming();
        int n = 0;
        ui::getNumGraphPlots(panelHandleFitData, FITDATA_FITGRAPH, n);
        plots += n;
        state.ResumeTiming();
    }
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
    state.counters["fit_graph_plots"] = benchmark::Counter(plots, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LongFiveStateFit)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef IVALE_BENCH_QT
// Stop clicked 300 ms into a fit that would run for minutes (100,000
// evaluations a run), with the panels shown: the time from when the click
// was due to the end of the fit, which the tests bound only loosely
// (seconds), as a loaded machine needs. It includes the wait before the
// fit lets the event loop take the click, which the user waits through too.
void BM_StopDuringLongFit(benchmark::State& state) {
    startProgramOnce();
    auto* stop = qobject_cast<QAbstractButton*>(ui::qtControlWidget(panelHandleFitData, FITDATA_STOP));
    if (!stop) {
        state.SkipWithError("the fitting panel has no Stop button");
        return;
    }
    double evaluations = 0.0;
    for (auto _ : state) {
        benchfit::setFiveStateRateFit();
        wave_numiterations = 100000;
        testing::showFiveStateStart(7);
        ui::processDrawEvents();
        using Clock = std::chrono::steady_clock;
        bool clicked = false;
        const std::chrono::milliseconds delay(300);
        const Clock::time_point due = Clock::now() + delay;
        QTimer::singleShot(delay, Qt::PreciseTimer, [&] {
            clicked = true;
            stop->click();
        });
        {
            WaveFittingScope fitting;
            WaveFit fit;
            benchfit::waveFitRuns(fit, evaluations);
        }
        const Clock::time_point ended = Clock::now();
        if (!clicked) {
            state.SkipWithError("the fit ended before Stop was clicked");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - due).count());
        ui::processDrawEvents();
    }
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StopDuringLongFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
#endif

}  // namespace
