// Start-up of the program on the headless front end (steps 1 to 25: shared
// state, run time, 30 panels, tables, the default parameter file), with the
// peak resident size of the process reported as a counter.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/startup.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "fileio/text_fields.h"

namespace {

double procStatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) {
            double kb = -1.0;
            ivale::leadingDouble(line.c_str() + key.size() + 1, kb);
            return kb;
        }
    return -1.0;
}

void runStartup(benchmark::State& state) {
    static char name[] = "Ivale";
    char* argv[] = {name, nullptr};
    for (auto _ : state) {
        ivale::ui::test::resetPanels();
        ivale::ui::test::clearPopups();
        benchmark::DoNotOptimize(ivale::startup(1, argv));
    }
    state.counters["VmHWM_kB"] = procStatusKb("VmHWM");
    state.counters["VmRSS_kB"] = procStatusKb("VmRSS");
}

// The first start of a process allocates the shared matrices; later ones
// reuse them.
void BM_FirstStartup(benchmark::State& state) { runStartup(state); }
BENCHMARK(BM_FirstStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Startup(benchmark::State& state) { runStartup(state); }
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

}  // namespace
