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
// about the time of the headless one.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/wave_fit_runs.h"
#include "core/settings_panels.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#ifdef IVALE_BENCH_QT
#include "platform/ui/qt/ui_qt.h"
#endif
#include "shared/panels.h"
#include "shared/wavefit_state.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/five_state_scheme.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/fit_display.h"

namespace {

using namespace ivale;

// The program's panels as start-up loads them, the main window shown
// maximized with the model and the stimulus drawn.
void startProgramOnce() {
    static const int started = [] {
#ifdef IVALE_BENCH_QT
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui::installQtFrontend();
#endif
        initSharedState();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        if (ui::initRunTime(0, nullptr) != 0 || loadPanels() != 0) return -1;
        formatTables();
        SetKValues();
        ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
        ui::displayPanel(panelHandle);
        SetupModel();
        SetupStimulusModel();
        ui::processDrawEvents();
        return 0;
    }();
    if (started != 0) std::abort();
}

void BM_LongFiveStateFit(benchmark::State& state) {
    startProgramOnce();
    double evaluations = 0.0, plots = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        initSharedState();
        resetWaveFitSettings();
        testing::writeFiveStateScheme();
        expmodel = 10;
        FITRATE = 1;
        FITSTIM = 0;
        prepareWorkingStimulus();
        testing::useRunSeeds(7);
        double rates[testing::FIVE_STATE_RATES];
        testing::fiveStateStart(7, rates);
        testing::setFiveStateRates(rates);
        SetModValues();
        SetKValues();
        SetupModel();
        SetupFittingPanel();
        ui::processDrawEvents();
        state.ResumeTiming();
        {
            WaveFittingScope fitting;
            ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
            benchfit::waveFitRuns(evaluations);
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

}  // namespace
