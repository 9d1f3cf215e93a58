// Start-up of the program with the Qt front end, each time in a new process
// as a user starts it: from the start of the process to the main window shown
// and the event loop idle. Reported per start: the wall time (iteration
// time), the resident size once idle and the peak resident size of the
// process, and its CPU time.
//
// Two displays: Qt's offscreen platform, and an X display (xcb) served by an
// Xvfb of 1280 x 800 that the benchmark starts itself; the X display is left
// out, with a note, where Xvfb is not installed. Two default parameter files:
// the state of a fresh start (argument 0), and a published model supplied
// with the program, AChR-CH82.mod, with its holding potential and agonist
// step (argument 1; left out where the build has not written it).
//
// The benchmark starts itself with --start-child <folder>: that process runs
// the program's start-up with <folder> as the program's folder (panel
// resource files, help file and a default parameter file), shows the main
// window, lets the event loop run until nothing is pending, writes its
// resident size to descriptor 3 and exits.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "shared/parameter_commands.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "fileio/text_fields.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The descriptor the child writes its resident size (kB) to.
constexpr int REPORT_FD = 3;

// Resident size of this process now, in kB (0 when unknown).
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) {
            long long kb = 0;
            ivale::saturatedInteger(line.c_str() + 6, 10, kb);
            return long(kb);
        }
    return 0;
}

// The child runs on the platform its environment names (QT_QPA_PLATFORM).
int startChild(const char* folder) {
    ivale::ui::installQtFrontend();
    ivale::ui::setProgramDirectory(folder);
    static char name[] = "Ivale";
    char* argv[] = {name, nullptr};
    if (ivale::startup(1, argv) != 0) return 2;
    ivale::ui::displayPanel(ivale::panelHandle);
    // A zero timer fires once everything pending (showing, painting) is done.
    QTimer::singleShot(0, [] { ivale::ui::quitUserInterface(0); });
    ivale::ui::runUserInterface();
    const std::string resident = std::to_string(residentKb()) + "\n";
    if (write(REPORT_FD, resident.data(), resident.size()) < 0) return 3;
    std::fflush(nullptr);
    _exit(0);   // as the program ends: nothing is freed at exit
}

// The program's folder for the child: the resource and help files of the
// build beside a default parameter file, that of a fresh start (config 0) or
// the published model AChR-CH82.mod (config 1). Empty when the model is not
// beside the build's program.
fs::path programFolder(int config) {
    static fs::path folders[2];
    fs::path& folder = folders[config];
    if (!folder.empty()) return folder;
    const fs::path model = fs::path(IVALE_RUNTIME_DIR) / "AChR-CH82.mod";
    if (config == 1 && !fs::is_regular_file(model)) return folder;
    folder = fs::temp_directory_path() /
             ("ivale_startup_bench_" + std::to_string(getpid()) + "_" + std::to_string(config));
    fs::create_directories(folder);
    for (const char* file : {"model.uir", "KEMODEL.UIR", "Ivale.hlp"}) {
        std::error_code ec;
        fs::create_symlink(fs::path(IVALE_RUNTIME_DIR) / file, folder / file, ec);
    }
    if (config == 1) {
        fs::copy_file(model, folder / "config.mod", fs::copy_options::overwrite_existing);
        return folder;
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

// An X server of its own (Xvfb, 1280 x 800, 24 bits) for the xcb starts,
// started once on a free display number and stopped at the end.
struct XServer {
    pid_t pid = 0;
    std::string display;   // ":N", empty when none could be started
};

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

XServer& xServer() {
    static XServer server;
    static bool tried = false;
    if (tried) return server;
    tried = true;
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty()) return server;
    int fds[2];
    if (pipe(fds) != 0) return server;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool spawned = posix_spawn(&server.pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (spawned && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (spawned && !number.empty()) {
        server.display = ":" + number;
    } else if (spawned) {
        kill(server.pid, SIGTERM);
        waitpid(server.pid, nullptr, 0);
        server.pid = 0;
    }
    return server;
}

void stopXServer() {
    XServer& server = xServer();
    if (server.pid <= 0) return;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
}

// The environment of a child on `platform` (and `display` for xcb).
std::vector<std::string> childEnvironment(const std::string& platform, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// Starts the child once; false when it could not start or failed. Its wall
// time, resident size once idle (kB) and resource use are given back.
bool startOnce(const std::string& self, const std::string& folder, std::vector<char*>& envp, double& seconds,
               long& residentKb, rusage& usage) {
    int report[2];
    if (pipe(report) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, report[0]);
    posix_spawn_file_actions_adddup2(&actions, report[1], REPORT_FD);
    char flag[] = "--start-child";
    char* argv[] = {const_cast<char*>(self.c_str()), flag, const_cast<char*>(folder.c_str()), nullptr};
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    int status = 0;
    if (spawned) wait4(pid, &status, 0, &usage);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    char text[32] = {};
    const ssize_t n = read(report[0], text, sizeof text - 1);
    close(report[0]);
    long long kb = 0;
    if (n > 0) ivale::saturatedInteger(text, 10, kb);
    residentKb = long(kb);
    return spawned && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void startUpToIdleWindow(benchmark::State& state, const std::string& platform) {
    std::string display;
    if (platform == "xcb") {
        display = xServer().display;
        if (display.empty()) {
            state.SkipWithError("no X server could be started (Xvfb)");
            return;
        }
    }
    const std::string folder = programFolder(static_cast<int>(state.range(0))).string();
    if (folder.empty()) {
        state.SkipWithError("AChR-CH82.mod is not beside the program: build the published models");
        return;
    }
    std::vector<std::string> env = childEnvironment(platform, display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    double peakKb = 0.0, residentKbMax = 0.0, cpuSeconds = 0.0;
    for (auto _ : state) {
        double seconds = 0.0;
        long resident = 0;
        rusage usage{};
        if (!startOnce(self, folder, envp, seconds, resident, usage)) {
            state.SkipWithError("the start-up failed");
            return;
        }
        state.SetIterationTime(seconds);
        peakKb = std::max(peakKb, static_cast<double>(usage.ru_maxrss));
        residentKbMax = std::max(residentKbMax, static_cast<double>(resident));
        cpuSeconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    state.counters["RSS_idle_MB"] = residentKbMax / 1024.0;
    state.counters["peak_RSS_MB"] = peakKb / 1024.0;
    state.counters["CPU_s"] = cpuSeconds / static_cast<double>(state.iterations());
}
void BM_QtStartupToIdleWindow_Offscreen(benchmark::State& state) { startUpToIdleWindow(state, "offscreen"); }
void BM_QtStartupToIdleWindow_Xcb(benchmark::State& state) { startUpToIdleWindow(state, "xcb"); }
BENCHMARK(BM_QtStartupToIdleWindow_Offscreen)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--start-child") return startChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (findOnPath("Xvfb").empty())
        std::fprintf(stderr, "Start-up on an X display not measured: Xvfb is not installed.\n");
    else
        benchmark::RegisterBenchmark("BM_QtStartupToIdleWindow_Xcb", BM_QtStartupToIdleWindow_Xcb)
            ->Arg(0)
            ->Arg(1)
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    stopXServer();
    benchmark::Shutdown();
    for (int config : {0, 1}) {
        std::error_code ec;
        if (const fs::path folder = programFolder(config); !folder.empty()) fs::remove_all(folder, ec);
    }
    return 0;
}
