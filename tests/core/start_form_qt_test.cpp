// A parameter file saved while the rate table ran, opened at start-up under
// the Qt front end (offscreen), named on the command line or chosen in the
// dialog a start without config.mod opens: once the event loop runs, the
// Rate Table window is the one in front and active, not the main window with
// the grid's numbers that do not run. A rate typed into the grid while the
// table runs is told at once, and the table comes to the front again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/startup.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/parameter_commands.h"
#include "shared/ratetable_state.h"
#include "tests/program_fixture.h"
#include "tests/qt_modal.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;

// A three-state model whose table runs 6000 / 1500 / 500 per second while
// its grid holds other numbers, saved in the table form.
void writeTableFormFile(const fs::path& path) {
    initSharedState();
    for (int s = 1; s <= 3; ++s) *stateSwitch[s] = TkiSonoff[s] = 1;
    *gridRateOn[1] = 3000.0;
    *gridRateOff[1] = 15000.0;
    *gridRateOn[2] = 1000.0;
    Tk[1][2] = 6000.0f;
    Tk[2][1] = 1500.0f;
    Tk[2][3] = 500.0f;
    i_ModelInterface = TABLE_FORM;
    std::string text, error;
    ASSERT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    std::ofstream(path, std::ios::binary) << text;
}

QWidget* windowOf(int panel) {
    QWidget* w = ui::qtPanelWidget(panel);
    return w ? w->window() : nullptr;
}

// What the event loop found once it ran.
struct Seen {
    bool tableActive = false;    // the Rate Table window is Qt's active window
    int activePanel = 0;         // the run time's active panel
    bool tableVisible = false;
    std::string told;            // the message a grid edit gave
    bool tableActiveAfterEdit = false;
    float tableRate = 0.0f;      // the table's rate 1 -> 2 after the grid edit
};

int runStart(const std::vector<std::string>& arguments, Seen& seen) {
    // Looks once the program's own event loop has run a while: the main
    // window is shown only after the start-up dialog (which has a loop of
    // its own), and start-up runs no loop after it.
    QTimer poll;
    int settled = 0;
    QObject::connect(&poll, &QTimer::timeout, [&poll, &seen, &settled] {
        int mainShown = 0;
        if (panelHandle > 0) ui::getPanelAttribute(panelHandle, ui::ATTR_VISIBLE, mainShown);
        const bool inMainLoop =
            mainShown && QThread::currentThread()->loopLevel() == 1 && !QApplication::activeModalWidget();
        settled = inMainLoop ? settled + 1 : 0;
        if (settled < 5) return;
        poll.stop();
        seen.tableActive = QApplication::activeWindow() == windowOf(panelHandleRates);
        seen.activePanel = ui::getActivePanel();
        int visible = 0;
        ui::getPanelAttribute(panelHandleRates, ui::ATTR_VISIBLE, visible);
        seen.tableVisible = visible != 0;
        // The user goes back to the main window and types a grid rate.
        ui::setActivePanel(panelHandle);
        testing::whenModalOf<QMessageBox>([&seen](QMessageBox* box) {
            seen.told = box->text().toStdString();
            box->accept();
        });
        ui::test::userSetValue(panelHandle, MAIN_K1ON, 4321.0);
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        seen.tableActiveAfterEdit = QApplication::activeWindow() == windowOf(panelHandleRates);
        seen.tableRate = Tk[1][2];
        ui::quitUserInterface(0);
    });
    poll.start(20);
    static char name[] = "Ivale";
    std::vector<std::string> args = arguments;
    std::vector<char*> argv{name};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runProgram(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(StartFormQt, ATableFormFileOpensWithTheTableInFrontWhicheverWayItCame) {
    const fs::path dir = fs::temp_directory_path() / ("ivale_start_form_qt_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::copyProgramFiles(dir);
    const fs::path file = dir / "table.mod";
    writeTableFormFile(file);
    ui::setProgramDirectory(dir.string());
    ui::installQtFrontend();
    // The display opened first, as start-up opens it, so that the test's
    // timers run in the program's event loop.
    static char name[] = "Ivale";
    char* none[] = {name, nullptr};
    ASSERT_EQ(ui::initRunTime(1, none), 0);

    for (const bool onCommandLine : {true, false}) {
        SCOPED_TRACE(onCommandLine ? "named on the command line" : "chosen in the start-up dialog");
        testing::FileDialogSeen dialog;
        if (!onCommandLine) testing::answerFileDialog(dialog, file.string());
        Seen seen;
        ASSERT_EQ(runStart(onCommandLine ? std::vector<std::string>{file.string()} : std::vector<std::string>{}, seen),
                  0);
        EXPECT_EQ(dialog.shown, !onCommandLine);
        EXPECT_EQ(i_ModelInterface, TABLE_FORM);
        EXPECT_TRUE(seen.tableVisible);
        EXPECT_TRUE(seen.tableActive) << "the Rate Table window is not the active window";
        EXPECT_EQ(seen.activePanel, panelHandleRates);
        EXPECT_NE(seen.told.find("does not run"), std::string::npos) << "a grid edit while the table runs: \"" << seen.told
                                                                    << "\"";
        EXPECT_TRUE(seen.tableActiveAfterEdit);
        EXPECT_FLOAT_EQ(seen.tableRate, 6000.0f) << "the table's rate stays as it runs";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ui::test::resetPanels();
    }
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ivale
