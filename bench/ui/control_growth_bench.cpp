// Growing a text box, a table and a list one line, row or item at a time on
// the headless front end, as long work fills them: the cost per line of
// 4,000 and of 40,000 (`per_line` / `per_row` / `per_item`), which stays
// about the same when a change costs what it adds. Text-box lines are put
// at the end and at the top (the waveform fit's text box shows its newest
// line first).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/ui/resource_parser.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"

namespace ui = ivale::ui;

namespace {

struct TestPanels {
    int main = 0, tables = 0;
    int log = 0, models = 0, results = 0;
    TestPanels() {
        ui::initRunTime(0, nullptr);
        const std::string file = IVALE_SOURCE_DIR "/tests/platform/ui/uitest.uir";
        ui::res::ResourceFile rf;
        ui::res::ParseError err;
        if (!ui::res::parseResourceFile(file, rf, err)) std::abort();
        ui::test::setUnknownCallbacksAllowed(true);  // the test panels' callbacks are not linked
        for (const auto& p : rf.panels) {
            if (p.name == "MAIN") main = ui::loadPanel(0, file, p.id);
            if (p.name == "TABLES") tables = ui::loadPanel(0, file, p.id);
            for (const auto& c : p.controls) {
                if (c.name == "LOG") log = c.id;
                if (c.name == "MODELS") models = c.id;
                if (c.name == "RESULTS") results = c.id;
            }
        }
        if (main <= 0 || tables <= 0 || log <= 0 || models <= 0 || results <= 0) std::abort();
    }
};

TestPanels& panels() {
    static TestPanels p;
    return p;
}

// A line as long as a line of the waveform fit's text box.
const std::string LINE = "eval#1234 ssq=1.234e-03 fres=5.678e-07 k's= 1.000e+07, 2.000e+02";

// `state.range(0)` times `add`, each iteration from the control as `start`
// leaves it (not timed); the time per addition as the counter `unit`.
template <class Start, class Add>
void oneAtATime(benchmark::State& state, const char* unit, Start start, Add add) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        start();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) add();
    }
    state.counters[unit] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void textBoxLines(benchmark::State& state, int at) {
    const TestPanels& p = panels();
    oneAtATime(
        state, "per_line", [&] { ui::resetTextBox(p.main, p.log, ""); },
        [&] { ui::insertTextBoxLine(p.main, p.log, at, LINE); });
    int lines = 0;
    ui::getNumTextBoxLines(p.main, p.log, lines);
    if (lines != int(state.range(0))) state.SkipWithError("lines went missing");
}

void BM_TextBoxLinesAtTheEnd(benchmark::State& state) { textBoxLines(state, -1); }
BENCHMARK(BM_TextBoxLinesAtTheEnd)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_TextBoxLinesAtTheTop(benchmark::State& state) { textBoxLines(state, 0); }
BENCHMARK(BM_TextBoxLinesAtTheTop)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The table starts with its 1000 rows of 3 columns.
void BM_TableRowsAtTheEnd(benchmark::State& state) {
    const TestPanels& p = panels();
    oneAtATime(
        state, "per_row",
        [&] {
            int rows = 0;
            ui::getNumTableRows(p.tables, p.results, rows);
            if (rows > 1000) ui::deleteTableRows(p.tables, p.results, 1001, -1);
        },
        [&] { ui::insertTableRows(p.tables, p.results, -1, 1); });
}
BENCHMARK(BM_TableRowsAtTheEnd)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ListItemsAtTheEnd(benchmark::State& state) {
    const TestPanels& p = panels();
    oneAtATime(
        state, "per_item", [&] { ui::clearListCtrl(p.main, p.models); },
        [&] { ui::insertListItem(p.main, p.models, -1, "Model", "model.mod"); });
}
BENCHMARK(BM_ListItemsAtTheEnd)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
