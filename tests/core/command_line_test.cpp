// The built program's command line: --help and --version answer without a
// display and so does a command line at fault; the desktop entry passes the
// desktops' validator; the installed program (cmake --install) holds every
// file it reads and finds them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    bool exited = false;    // false: still running when the wait ended (then killed)
    int status = -1;        // exit status when it exited
    std::string output;     // standard output and error
};

// Runs `argv` with `environment` (NAME=value, or NAME alone to remove it)
// added to this process's, waiting at most `wait` for it to end. A program
// still running then is stopped.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               std::chrono::milliseconds wait, const fs::path& outputFile) {
    ProgramRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& e : environment) {
            const auto eq = e.find('=');
            if (eq == std::string::npos) ::unsetenv(e.c_str());
            else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + wait;
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.exited = true;
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::temp_directory_path() / ("ivale_command_line_" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch / "config");
    }
    void TearDown() override { fs::remove_all(scratch); }
    // No display at all: a program that started its windows would fail.
    std::vector<std::string> noDisplay() const {
        return {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb",
                "XDG_CONFIG_HOME=" + (scratch / "config").string()};
    }
    fs::path scratch;
};

TEST_F(CommandLineTest, HelpAndVersionAnswerWithoutADisplay) {
    const struct {
        const char* option;
        const char* expected;
    } cases[] = {
        {"--version", "Ionvale 0.1\n"},
        {"--help", "Usage: Ivale [OPTION] [FILE]\n"},
        {"-h", "Usage: Ivale [OPTION] [FILE]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const ProgramRun run = runProgram({IVALE_PROGRAM, c.option, "ignored.mod"}, noDisplay(), std::chrono::seconds(20),
                                   scratch / "out.txt");
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << run.output;
    }
    // The version is the one the About panel shows.
    const std::string about = readFile(fs::path(IVALE_SOURCE_DIR) / "resources" / "model.uir");
    EXPECT_NE(about.find("label NAME \"Ionvale\""), std::string::npos);
    EXPECT_NE(about.find(", version 0.1\""), std::string::npos);
}

// A command line at fault is told on standard error with the usage hint and
// status 2 before any display is opened: without one, the program does not
// end in the display's error.
TEST_F(CommandLineTest, AFaultyCommandLineIsToldWithoutADisplay) {
    const struct {
        std::vector<std::string> arguments;
        const char* fault;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-v"}, "unknown option '-v'"},
        {{"a.mod", "b.mod"}, "only one file can be named; also named 'b.mod'"},
        // Qt's own options are left to Qt: the fault is the program's.
        {{"-style", "fusion", "a.mod", "b.mod"}, "only one file can be named; also named 'b.mod'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> argv = {IVALE_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = runProgram(argv, noDisplay(), std::chrono::seconds(20), scratch / "out.txt");
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, std::string("Ivale: ") + c.fault + "\nTry 'Ivale --help'.\n");
    }
}

// The desktop entry passes the desktops' own check, where the check is
// installed (Debian's desktop-file-utils).
TEST_F(CommandLineTest, TheDesktopEntryPassesTheDesktopFileValidator) {
    std::string validator;
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (::access((fs::path(dir) / "desktop-file-validate").c_str(), X_OK) == 0)
            validator = (fs::path(dir) / "desktop-file-validate").string();
    if (validator.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    const fs::path entry = fs::path(IVALE_SOURCE_DIR) / "resources" / "ionvale.desktop";
    const ProgramRun run = runProgram({validator, entry.string()}, {}, std::chrono::seconds(20), scratch / "out.txt");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
}

TEST_F(CommandLineTest, TheInstalledProgramHoldsAndFindsEveryFileItReads) {
    const fs::path prefix = scratch / "prefix";
    const ProgramRun install = runProgram({IVALE_CMAKE, "--install", IVALE_BUILD_DIR, "--prefix", prefix.string()}, {},
                                   std::chrono::seconds(120), scratch / "install.txt");
    ASSERT_TRUE(install.exited);
    ASSERT_EQ(install.status, 0) << install.output;

    const fs::path bin = prefix / IVALE_INSTALL_BINDIR, files = prefix / IVALE_INSTALL_DATADIR / "ionvale";
    EXPECT_TRUE(fs::is_regular_file(bin / "Ivale"));
    EXPECT_TRUE(fs::is_regular_file(prefix / IVALE_INSTALL_LIBDIR / "ionvale" / "libsweepio.so"));
    // Everything the build places beside the program for it to read.
    for (const char* name :
         {"model.uir", "KEMODEL.UIR", "Ivale.hlp", "face.sys", "SAMPLABF.DAT", "GAPFREE.ABF", "EPISODE-10.ABF"}) {
        EXPECT_TRUE(fs::is_regular_file(files / name)) << name;
        EXPECT_EQ(readFile(files / name), readFile(fs::path(IVALE_RUNTIME_DIR) / name)) << name;
    }
    // The desktop entry names the product and starts the installed program.
    const fs::path entry = prefix / IVALE_INSTALL_DATADIR / "applications" / "ionvale.desktop";
    const std::string desktop = readFile(entry);
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Ionvale\n", "\nExec=Ivale %f\n",
                             "\nIcon=ionvale\n", "\nCategories=Science;Biology;\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    EXPECT_TRUE(
        fs::is_regular_file(prefix / IVALE_INSTALL_DATADIR / "icons/hicolor/scalable/apps/ionvale.svg"));

    // The installed program loads its library from its own prefix...
    const ProgramRun version = runProgram({(bin / "Ivale").string(), "--version"}, noDisplay(), std::chrono::seconds(20),
                                   scratch / "out.txt");
    ASSERT_TRUE(version.exited);
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output, "Ionvale 0.1\n");
    // ...and its panels from the files folder: it starts and waits for the
    // user (a program missing a panel file ends at once with status 255).
    const ProgramRun started = runProgram({(bin / "Ivale").string()},
                                   {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                    "XDG_CACHE_HOME=" + (scratch / "cache").string()},
                                   std::chrono::seconds(3), scratch / "out.txt");
    EXPECT_FALSE(started.exited) << "status " << started.status << ": " << started.output;
}

}  // namespace
