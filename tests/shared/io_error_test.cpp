// The file-error report and the launch of the external converter.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "shared/interface_state.h"
#include "shared/io_error.h"
#include "fileio/regular_file.h"
#include "core/table_commands.h"
#include "tests/files/files_test_util.h"

namespace ivale {
namespace {

using testing::TempFolder;

class IoErrorTest : public ::testing::Test {
protected:
    void SetUp() override { testing::resetHeadless(); }
    void TearDown() override { ui::setProgramDirectory(IVALE_RUNTIME_DIR); }
};

TEST_F(IoErrorTest, KnownCodesShowTheirMessageAndOthersNothing) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c : {Case{100, "IO Error 100: FileOpen failed"},
                          Case{101, "IO Error 101: HeaderClear failed"},
                          Case{102, "IO Error 102: FileMove failed"},
                          Case{103, "IO Error 103: Wrong File Format"}}) {
        ui::test::clearPopups();
        io_error(c.code);
        ASSERT_EQ(1u, ui::test::popups().size()) << c.code;
        EXPECT_EQ("! File error", ui::test::lastPopup().title);
        EXPECT_EQ(c.text, ui::test::lastPopup().text);
    }
    ui::test::clearPopups();
    for (int code : {0, 2, 3, 4, 5, 16, 99, 104, -1}) io_error(code);
    EXPECT_TRUE(ui::test::popups().empty());
}

// With the file and the reason: the code's text stays the first line and
// the title "! File error"; codes that show nothing still show nothing.
TEST_F(IoErrorTest, AReportNamesTheFileAndTheSystemsReason) {
    io_error(100, "/data/missing.abf", "No such file or directory");
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_EQ("! File error", ui::test::lastPopup().title);
    EXPECT_EQ("IO Error 100: FileOpen failed\n/data/missing.abf: No such file or directory",
              ui::test::lastPopup().text);
    io_error(103, "/data/list.lst", "");
    EXPECT_EQ("IO Error 103: Wrong File Format\n/data/list.lst", ui::test::lastPopup().text);
    ui::test::clearPopups();
    io_error(16, "/data/run.abf", "No space left on device");
    EXPECT_TRUE(ui::test::popups().empty());
}

// A reader that cannot open its file says which file and why, for a file
// that is not there, one it may not read and one that is not a regular file.
TEST_F(IoErrorTest, ReadersNameTheFileAndWhyItDidNotOpen) {
    TempFolder tmp;
    const std::string locked = tmp.writeText("locked.mod", "text\n");
    ::chmod(locked.c_str(), 0);
    std::filesystem::create_directory(tmp.path("folder.mod"));
    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases = {{tmp.path("missing.mod"), std::strerror(ENOENT)},
                               {tmp.path("folder.mod"), "is a folder"}};
    if (::geteuid() != 0) cases.push_back({locked, std::strerror(EACCES)});   // the administrator reads it anyway
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.reason, openFailureReason(c.path));
        ui::test::clearPopups();
        readTableFile(c.path.c_str());
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("IO Error 100: FileOpen failed\n" + c.path + ": " + c.reason, ui::test::lastPopup().text);
    }
}

TEST_F(IoErrorTest, MissingConverterGetsAClearMessage) {
    TempFolder tmp;
    ui::setProgramDirectory(tmp.dir().string());
    FxnFileConversion(0, 0, nullptr, 0);
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("traceconv.exe"));
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("not found"));
    EXPECT_EQ(tmp.path("traceconv.exe"), std::string(pathName));
}

// The converter starts from the program's directory without a shell (the
// directory name holds shell characters) and without waiting for it.
TEST_F(IoErrorTest, ConverterStartsDetachedWithoutAShell) {
    TempFolder tmp;
    const std::filesystem::path dir = tmp.dir() / "prog dir; $(touch bad) 'x\"";
    std::filesystem::create_directories(dir);
    const std::string marker = tmp.path("started");
    const std::string release = tmp.path("release");
    const std::string script = (dir / "traceconv.exe").string();
    {
        // The converter runs until the test lets it end.
        std::ofstream f(script);
        f << "#!/bin/sh\nwhile [ ! -e '" << release << "' ]; do sleep 0.02; done\necho \"$#\" > '" << marker
          << "'\n";
    }
    ::chmod(script.c_str(), 0755);
    ui::setProgramDirectory(dir.string());

    // A program that waited for its converter would wait for good: let it
    // end after a minute, so that the test fails rather than hangs.
    std::atomic<bool> returned{false};
    std::thread guard([&] {
        for (int i = 0; i < 3000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!returned) std::ofstream(release).put('x');
    });
    FxnFileConversion(0, 0, nullptr, 0);
    // Returned while the converter still runs: it did not wait for it.
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the converter ran to its end before the command returned";
    returned = true;
    guard.join();
    EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().text;
    std::ofstream(release).put('x');
    for (int i = 0; i < 3000 && testing::readText(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ("0\n", testing::readText(marker));   // started with no arguments
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
    EXPECT_FALSE(std::filesystem::exists("bad"));
}

TEST_F(IoErrorTest, ConverterThatCannotStartIsReported) {
    TempFolder tmp;
    tmp.writeText("traceconv.exe", "not a program");
    ui::setProgramDirectory(tmp.dir().string());
    FxnFileConversion(0, 0, nullptr, 0);
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_NE(std::string::npos, ui::test::lastPopup().text.find("could not be started"));
}

}  // namespace
}  // namespace ivale
