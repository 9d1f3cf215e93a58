// Start-up of the program with the Qt front end (offscreen), each time in a
// new process as a user starts it: from the start of the process to the main
// window shown and the event loop idle. Reported per start: the wall time
// (iteration time), the peak resident size of the process and the CPU time.
//
// The benchmark starts itself with --start-child <folder>: that process runs
// the program's start-up with <folder> as the program's folder (panel
// resource files, help file and a default parameter file), shows the main
// window, lets the event loop run until nothing is pending and exits.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/shared_state.h"
#include "core/startup.h"
#include "files/parameter_file.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int startChild(const char* folder) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ivale::ui::installQtFrontend();
    ivale::ui::setProgramDirectory(folder);
    static char name[] = "Ivale";
    char* argv[] = {name, nullptr};
    if (ivale::startup(1, argv) != 0) return 2;
    ivale::ui::displayPanel(ivale::panelHandle);
    // A zero timer fires once everything pending (showing, painting) is done.
    QTimer::singleShot(0, [] { ivale::ui::quitUserInterface(0); });
    ivale::ui::runUserInterface();
    std::fflush(nullptr);
    _exit(0);   // as the program ends: nothing is freed at exit
}

// The program's folder for the child: the resource and help files of the
// build beside a default parameter file.
fs::path programFolder() {
    static fs::path folder;
    if (!folder.empty()) return folder;
    folder = fs::temp_directory_path() / ("ivale_startup_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* file : {"model.uir", "KEMODEL.UIR", "Ivale.hlp"}) {
        std::error_code ec;
        fs::create_symlink(fs::path(IVALE_RUNTIME_DIR) / file, folder / file, ec);
    }
    ivale::initSharedState();
    std::string text, error;
    if (!ivale::paramfile::formatParameterFile(text, error)) {
        std::fprintf(stderr, "no default parameter file: %s\n", error.c_str());
        std::exit(1);
    }
    std::ofstream(folder / "config.mod") << text;
    return folder;
}

void BM_QtStartupToIdleWindow(benchmark::State& state) {
    const std::string folder = programFolder().string();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double peakKb = 0.0, cpuSeconds = 0.0;
    for (auto _ : state) {
        char flag[] = "--start-child";
        char* argv[] = {const_cast<char*>(self.c_str()), flag, const_cast<char*>(folder.c_str()), nullptr};
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the program could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const auto t1 = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the start-up failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        peakKb = std::max(peakKb, static_cast<double>(usage.ru_maxrss));
        cpuSeconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    state.counters["peak_RSS_MB"] = peakKb / 1024.0;
    state.counters["CPU_s"] = cpuSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QtStartupToIdleWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--start-child") return startChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(programFolder(), ec);
    return 0;
}
