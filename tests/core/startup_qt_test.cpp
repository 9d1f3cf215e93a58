// Start-up under the Qt front end (offscreen) with a panel resource file
// that is refused: the program started from the desktop has no standard
// error in view, so the refused file is named in a message box as well, and
// start-up ends with the load's code once the box is answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/startup.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"
#include "tests/qt_modal.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;

TEST(StartupQt, ARefusedResourceFileIsNamedInAMessageBox) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_startup_qt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::copyProgramFiles(dir);
    const fs::path broken = dir / "KEMODEL.UIR";
    {
        std::ifstream in(broken, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(broken, std::ios::binary) << text << "\npanel BROKEN \"unterminated\n";
    }
    ui::setProgramDirectory(dir.string());
    ui::installQtFrontend();
    static char name[] = "Ivale";
    char* argv[] = {name, nullptr};
    // The display opened first, as start-up opens it: the box is answered
    // from inside its own loop.
    ASSERT_EQ(ui::initRunTime(1, argv), 0);

    std::string title, text;
    bool shown = false;
    testing::whenModalOf<QMessageBox>([&](QMessageBox* box) {
        shown = true;
        title = box->windowTitle().toStdString();
        text = box->text().toStdString();
        box->accept();
    });
    ::testing::internal::CaptureStderr();
    const int status = runProgram(1, argv);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, ui::UI_ERR_BAD_FILE);
    EXPECT_TRUE(shown) << "start-up ended without a message box";
    EXPECT_EQ(title, "! File error");
    EXPECT_NE(text.find(broken.string()), std::string::npos) << text;
    EXPECT_NE(text.find(ui::lastLoadFailure()), std::string::npos) << text;
    EXPECT_NE(stderrText.find(ui::lastLoadFailure()), std::string::npos) << stderrText;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ui::test::resetPanels();
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ivale
