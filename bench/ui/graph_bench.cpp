// Qt front end: plotting, replotting and panning a 2,000,001-point trace
// offscreen (QT_QPA_PLATFORM=offscreen unless a platform is set).
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/resource_parser.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"

namespace ui = ivale::ui;

namespace {

constexpr int kPoints = 2000001;

struct GraphPanel {
    int panel = 0;
    int graph = 0;
    std::vector<float> trace;
    GraphPanel() {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui::installQtFrontend();
        ui::initRunTime(0, nullptr);
        const std::string file = IVALE_SOURCE_DIR "/tests/platform/ui/uitest.uir";
        ui::res::ResourceFile rf;
        ui::res::ParseError err;
        if (!ui::res::parseResourceFile(file, rf, err)) std::abort();
        ui::test::setUnknownCallbacksAllowed(true);  // the test panel's callbacks are not linked
        for (const auto& p : rf.panels)
            if (p.name == "GRAPHS") {
                panel = ui::loadPanel(0, file, p.id);
                for (const auto& c : p.controls)
                    if (c.name == "TRACE") graph = c.id;
            }
        if (panel <= 0 || graph <= 0) std::abort();
        ui::displayPanel(panel);
        trace.resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
            trace[i] = static_cast<float>(std::sin(i * 1e-4) + 0.2 * std::sin(i * 0.37));
    }
    QCustomPlot* plot() const { return qobject_cast<QCustomPlot*>(ui::qtControlWidget(panel, graph)); }
};

GraphPanel& fixture() {
    static GraphPanel g;
    return g;
}

// plotY: the run time's copy, its bounds, and the front end's copy.
void BM_PlotTwoMillionPoints(benchmark::State& state) {
    auto& g = fixture();
    for (auto _ : state) {
        int h = ui::plotY(g.panel, g.graph, g.trace.data(), kPoints, ui::PLOT_THIN_LINE, ui::COLOR_YELLOW);
        benchmark::DoNotOptimize(h);
        state.PauseTiming();
        ui::deleteGraphPlot(g.panel, g.graph, -1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlotTwoMillionPoints)->Unit(benchmark::kMillisecond);

// Redrawing the whole graph (adaptive sampling) at 800 x 500.
void BM_ReplotTwoMillionPoints(benchmark::State& state) {
    auto& g = fixture();
    ui::deleteGraphPlot(g.panel, g.graph, -1);
    ui::plotY(g.panel, g.graph, g.trace.data(), kPoints, ui::PLOT_THIN_LINE, ui::COLOR_YELLOW);
    QCustomPlot* plot = g.plot();
    plot->resize(800, 500);
    for (auto _ : state) {
        QPixmap pm = plot->toPixmap(800, 500);
        benchmark::DoNotOptimize(pm);
    }
}
BENCHMARK(BM_ReplotTwoMillionPoints)->Unit(benchmark::kMillisecond);

// Panning: the x range moves by 1 % per frame and the graph is redrawn.
void BM_PanTwoMillionPoints(benchmark::State& state) {
    auto& g = fixture();
    ui::deleteGraphPlot(g.panel, g.graph, -1);
    ui::plotY(g.panel, g.graph, g.trace.data(), kPoints, ui::PLOT_THIN_LINE, ui::COLOR_YELLOW);
    QCustomPlot* plot = g.plot();
    plot->resize(800, 500);
    double lo = 0.0;
    const double width = 1.0e6;
    for (auto _ : state) {
        lo = lo + 0.01 * width;
        if (lo + width > kPoints) lo = 0.0;
        plot->xAxis->setRange(lo, lo + width);
        QPixmap pm = plot->toPixmap(800, 500);
        benchmark::DoNotOptimize(pm);
    }
}
BENCHMARK(BM_PanTwoMillionPoints)->Unit(benchmark::kMillisecond);

// processSystemEvents with nothing pending (called often in long loops).
void BM_ProcessSystemEventsIdle(benchmark::State& state) {
    fixture();
    for (auto _ : state) ui::processSystemEvents();
}
BENCHMARK(BM_ProcessSystemEventsIdle);

}  // namespace
