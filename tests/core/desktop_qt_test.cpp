// The program's window commands through the Qt front end, offscreen: the
// Quit button asks the quit question and ends the program on yes, and Save
// Parameters proposes the current file in its folder and saves a name typed
// without ".mod" as a parameter file the *.mod filter shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "tests/qt_modal.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
using testing::whenModal;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}


class DesktopQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startPanelsUnderQt());
        ui::displayPanel(panelHandle);
        settle();
    }
};

int questionsAsked = 0;
bool sessionWentOn = false;

void answerQuitQuestion(QMessageBox::StandardButton answer, std::function<void()> then) {
    whenModal([answer, then](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        ++questionsAsked;
        EXPECT_EQ(box->text().toStdString(), "Are you ready to exit Ionvale ?");
        box->button(answer)->click();
        if (then) QTimer::singleShot(0, then);
    });
}

TEST_F(DesktopQt, TheQuitButtonAsksAndEndsTheProgramOnYes) {
    QWidget* quit = ui::qtControlWidget(panelHandle, MAIN_QUITBUTTON);
    ASSERT_NE(quit, nullptr);
    auto click = [quit] { QTest::mouseClick(quit, Qt::LeftButton); };
    // No: the program goes on, and a second press with yes ends it.
    answerQuitQuestion(QMessageBox::No, [click] {
        sessionWentOn = true;
        answerQuitQuestion(QMessageBox::Yes, nullptr);
        click();
    });
    QTimer::singleShot(0, click);
    // A program that does not quit is stopped with another code.
    QObject guard;
    QTimer::singleShot(10000, &guard, [] { ui::quitUserInterface(1); });
    EXPECT_EQ(ui::runUserInterface(), 0);
    EXPECT_EQ(questionsAsked, 2);
    EXPECT_TRUE(sessionWentOn);
}

TEST_F(DesktopQt, SaveParametersProposesTheCurrentFileAndAddsModToANameTyped) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_desktop_qt_" + std::to_string(::getpid()));
    fs::create_directories(dir / "models");
    const fs::path current = dir / "gaba.mod";
    std::ofstream(current) << "MOD\n";
    copyToBuffer(cfgfilename, current.string());

    testing::FileDialogSeen seen;
    testing::answerFileDialog(seen, (dir / "models" / "threestate").string());
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_SAVEPARAMS);
    settle();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.folder, dir.string());
    EXPECT_EQ(seen.name, "gaba.mod");
    EXPECT_TRUE(fs::is_regular_file(dir / "models" / "threestate.mod"));
    EXPECT_FALSE(fs::exists(dir / "models" / "threestate"));
    EXPECT_EQ(std::string(cfgfilename), (dir / "models" / "threestate.mod").string());
    fs::remove_all(dir);
}

// A test run keeps what the desktop stores (Qt's file-dialog history here)
// in a scratch folder of its own, never in the configuration of the user
// who runs the tests.
TEST_F(DesktopQt, WhatADialogKeepsGoesToTheTestsOwnConfigurationFolder) {
    const fs::path config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    EXPECT_EQ(config, fs::temp_directory_path() / ("ivale_test_config_" + std::to_string(::getpid())));
    testing::FileDialogSeen seen;
    testing::answerFileDialog(seen, "");
    std::string path;
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Load Parameters", ui::FILE_OPEN, path),
              ui::FILE_CANCELLED);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(fs::is_regular_file(config / "QtProject.conf"));
}

}  // namespace
}  // namespace ivale
