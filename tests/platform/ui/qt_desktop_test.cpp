// What the Qt front end keeps from one start to the next, offscreen: a
// window's place, size and maximised state, and the folder each kind of file
// dialog starts in, in an "Ionvale" settings file of the user's configuration
// folder (a scratch folder here).
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <stdlib.h>
#include <unistd.h>

#include "platform/ui/qt/ui_qt.h"
#include "tests/qt_modal.h"
#include "ui_fixture.h"

namespace ui = ivale::ui;
namespace fs = std::filesystem;

namespace {

// The configuration folder of this process: set before Qt reads it.
fs::path configHome() {
    static const fs::path dir = fs::temp_directory_path() / ("ivale_qt_config_" + std::to_string(::getpid()));
    return dir;
}

class DesktopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        fs::remove_all(configHome());
        fs::create_directories(configHome());
        ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
        ui::installQtFrontend();
    }
    void TearDown() override { fs::remove_all(configHome()); }
};
[[maybe_unused]] auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::string settingsFileText() {
    std::ifstream in(configHome() / "Ionvale" / "Ionvale.ini");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


class DesktopQtTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::keepSettingsAcrossStarts();
        files = fs::temp_directory_path() / ("ivale_qt_files_" + std::to_string(::getpid()));
        fs::create_directories(files / "models");
    }
    void TearDown() override {
        UiTest::TearDown();
        fs::remove_all(files);
    }
    fs::path files;
};

TEST_F(DesktopQtTest, AWindowComesBackWhereAndHowItWasLeft) {
    int p = load(MAIN);
    ui::displayPanel(p);
    settle();
    ASSERT_NE(ui::qtPanelWidget(p), nullptr);
    QWidget* window = ui::qtPanelWidget(p)->window();
    window->setGeometry(37, 52, 700, 480);
    settle();
    const QRect placed = window->geometry();
    // Quitting keeps it; the next start (a new window) puts it back, even
    // when the program asks for the window maximised.
    ui::quitUserInterface(0);
    ui::runUserInterface();
    const std::string kept = settingsFileText();
    EXPECT_NE(kept.find("[window]"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\nMAIN="), std::string::npos) << kept;
    ui::test::resetPanels();
    settle();

    p = load(MAIN);
    ui::setPanelAttribute(p, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(p);
    settle();
    window = ui::qtPanelWidget(p)->window();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), placed);
    // A later change of the panel (its title) does not move it back.
    ui::setPanelAttribute(p, ui::ATTR_TITLE, std::string("Another title"));
    settle();
    EXPECT_EQ(window->geometry(), placed);

    // Maximised when hidden: maximised again.
    window->showMaximized();
    settle();
    ui::hidePanel(p);
    ui::test::resetPanels();
    settle();
    p = load(MAIN);
    ui::displayPanel(p);
    settle();
    EXPECT_TRUE(ui::qtPanelWidget(p)->window()->isMaximized());
}

TEST_F(DesktopQtTest, TheFileDialogStartsInTheFolderKeptForItsKind) {
    // The folder of a file chosen now goes into the settings file.
    const std::string typed = (files / "models" / "threestate").string();
    ivale::testing::FileDialogSeen seen;
    ivale::testing::answerFileDialog(seen, typed);
    std::string path;
    ASSERT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path), ui::FILE_NEW);
    EXPECT_EQ(path, typed + ".mod");
    EXPECT_NE(settingsFileText().find("mod=" + (files / "models").string()), std::string::npos)
        << settingsFileText();

    // The next dialog of the kind opens there, proposing the name given.
    ivale::testing::answerFileDialog(seen, "");
    EXPECT_EQ(ui::fileSelectPopup("", "gaba.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path),
              ui::FILE_CANCELLED);
    EXPECT_EQ(seen.folder, (files / "models").string());
    EXPECT_EQ(seen.name, "gaba.mod");
    EXPECT_EQ(path, typed + ".mod");
}

}  // namespace
