// Events, callbacks by name, menus, timers, popups, the event loop, child
// and popup panels, help and the program directory.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/ui/runtime.h"
#include "ui_fixture.h"

namespace ui = ivale::ui;

TEST_F(UiTest, CallbacksAreBoundByNameWithTheirData) {
    const int p = load(MAIN);
    EXPECT_NE(ui::findCallback("TestCtrlCb"), nullptr);
    EXPECT_EQ(ui::findCallback("NoSuchCallback"), nullptr);
    // A family of toggles: each member's callback data is its index.
    for (int n = 1; n <= 4; ++n) ui::test::fireEvent(p, MAIN_S1ON + n - 1, ui::EVENT_COMMIT);
    ASSERT_EQ(calls().size(), 4u);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(calls()[n - 1].control, MAIN_S1ON + n - 1);
        EXPECT_EQ(calls()[n - 1].data, n);
        EXPECT_EQ(calls()[n - 1].panel, p);
    }
    // The two-index family with its condition: data 100*i + j.
    const int t = load(TABLES);
    calls().clear();
    ui::test::fireEvent(t, TABLES_K0403, ui::EVENT_RIGHT_CLICK, 3, 4);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].data, 403);
    EXPECT_EQ(calls()[0].event, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(calls()[0].d1, 3);
    // Panel events reach the panel callback with control 0.
    calls().clear();
    ui::test::firePanelEvent(p, ui::EVENT_CLOSE);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].control, 0);
    EXPECT_EQ(calls()[0].event, ui::EVENT_CLOSE);
    EXPECT_EQ(ui::test::fireEvent(p, 12345, ui::EVENT_COMMIT), ui::UI_ERR_NO_SUCH_CONTROL);
}

// Closing a window whose panel names a closing control: the panel callback
// gets EVENT_CLOSE, then the control its commit, as a click sends it; not
// while the control cannot be clicked (dimmed, hidden, busy work).
TEST_F(UiTest, ClosingAWindowCommitsItsClosingControl) {
    const int d = load(DIALOG);
    ui::test::firePanelEvent(d, ui::EVENT_CLOSE);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].control, 0);
    EXPECT_EQ(calls()[0].event, ui::EVENT_CLOSE);
    EXPECT_EQ(calls()[1].control, DIALOG_DONE);
    EXPECT_EQ(calls()[1].event, ui::EVENT_COMMIT);
    // Other panel events reach the panel callback only.
    calls().clear();
    ui::test::firePanelEvent(d, ui::EVENT_PANEL_SIZE);
    EXPECT_EQ(calls().size(), 1u);
    for (const int attr : {ui::ATTR_DIMMED, ui::ATTR_VISIBLE}) {
        calls().clear();
        ui::setCtrlAttribute(d, DIALOG_DONE, attr, attr == ui::ATTR_DIMMED ? 1 : 0);
        ui::test::firePanelEvent(d, ui::EVENT_CLOSE);
        EXPECT_EQ(eventsOf(DIALOG_DONE), std::vector<int>{}) << attr;
        ui::setCtrlAttribute(d, DIALOG_DONE, attr, attr == ui::ATTR_DIMMED ? 0 : 1);
    }
    calls().clear();
    ui::setPanelAttribute(d, ui::ATTR_DIMMED, 1);
    ui::test::firePanelEvent(d, ui::EVENT_CLOSE);
    EXPECT_EQ(eventsOf(DIALOG_DONE), std::vector<int>{});
    ui::setPanelAttribute(d, ui::ATTR_DIMMED, 0);
    calls().clear();
    ui::test::clearPopups();
    ui::beginBusy(0, 0);
    ui::test::firePanelEvent(d, ui::EVENT_CLOSE);
    ui::endBusy();
    EXPECT_TRUE(calls().empty());
    // The window stays, and the user is told why.
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
    EXPECT_EQ(ui::test::popups()[0].text, "Work is running: the window stays open until it ends.");
    // A panel without a closing control: its callback alone.
    calls().clear();
    ui::test::firePanelEvent(load(MAIN), ui::EVENT_CLOSE);
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(UiTest, MenusCallTheirCallbacks) {
    const int p = load(MAIN);
    const int bar = ui::getPanelMenuBar(p);
    ASSERT_GT(bar, 0);
    ASSERT_EQ(ui::test::fireMenu(bar, BAR_FILE_OPEN), 0);
    ASSERT_EQ(menuCalls().size(), 1u);
    EXPECT_EQ(menuCalls()[0].bar, bar);
    EXPECT_EQ(menuCalls()[0].item, BAR_FILE_OPEN);
    EXPECT_EQ(menuCalls()[0].data, 7);
    EXPECT_EQ(menuCalls()[0].panel, p);
    int v = 0;
    ui::getMenuBarAttribute(bar, BAR_FILE_AUTOSAVE, ui::ATTR_CHECKED, v);
    EXPECT_EQ(v, 1);
    ui::setMenuBarAttribute(bar, BAR_FILE_AUTOSAVE, ui::ATTR_CHECKED, 0);
    ui::getMenuBarAttribute(bar, BAR_FILE_AUTOSAVE, ui::ATTR_CHECKED, v);
    EXPECT_EQ(v, 0);
    ui::getMenuBarAttribute(bar, BAR_HELP_ABOUT, ui::ATTR_DIMMED, v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(ui::setMenuBarAttribute(bar, 999, ui::ATTR_DIMMED, 1), ui::UI_ERR_NO_SUCH_CONTROL);
    EXPECT_EQ(ui::getPanelMenuBar(load(TABLES)), 0);
}

TEST_F(UiTest, TimersTickWhileEnabled) {
    const int p = load(MAIN);
    ui::test::tickTimers();
    EXPECT_TRUE(eventsOf(MAIN_TICK).empty());  // enabled=0 in the file
    ui::setCtrlAttribute(p, MAIN_TICK, ui::ATTR_ENABLED, 1);
    ui::test::tickTimers();
    ui::test::tickTimers();
    EXPECT_EQ(eventsOf(MAIN_TICK), (std::vector<int>{ui::EVENT_TIMER_TICK, ui::EVENT_TIMER_TICK}));
    double interval = 0;
    ui::getCtrlAttribute(p, MAIN_TICK, ui::ATTR_INTERVAL, interval);
    EXPECT_EQ(interval, 0.1);
}

TEST_F(UiTest, PopupsFollowTheScriptAndAreRecorded) {
    ui::test::queueYes();
    ui::test::queueText("a typed answer that is too long");
    ui::test::queueFile("/tmp/new.mod", true);
    ui::test::queueAnswer({ui::test::Answer::Files, "", {"/a.dwt", "/b.dwt"}, false});
    EXPECT_EQ(ui::test::pendingAnswers(), 4);

    EXPECT_EQ(ui::messagePopup("! Error", "Nothing to do."), 0);  // takes no Yes
    EXPECT_EQ(ui::confirmPopup("?", "Clear the model?"), 1);
    std::string response = "unchanged";
    EXPECT_EQ(ui::promptPopup("Name", "Enter a name", response, 7), 1);
    EXPECT_EQ(response, "a typed");
    std::string path;
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod;*.txt", "Save parameters", ui::FILE_SAVE, path),
              ui::FILE_NEW);
    EXPECT_EQ(path, "/tmp/new.mod");
    std::vector<std::string> paths;
    EXPECT_EQ(ui::multiFileSelectPopup("", "*.dwt", "*.dwt", "Dwell files", paths), ui::FILE_EXISTING);
    EXPECT_EQ(paths.size(), 2u);
    // Empty script: confirms answer no, selections are cancelled, nothing is changed.
    EXPECT_EQ(ui::confirmPopup("?", "Again?"), 0);
    path = "kept";
    EXPECT_EQ(ui::fileSelectPopup("", "*.stm", "", "Stimulus", ui::FILE_OPEN, path), ui::FILE_CANCELLED);
    EXPECT_EQ(path, "kept");
    EXPECT_EQ(ui::promptPopup("Name", "Enter", response, 10), 0);
    EXPECT_EQ(response, "a typed");

    const auto& rec = ui::test::popups();
    ASSERT_EQ(rec.size(), 8u);
    EXPECT_EQ(rec[0].kind, ui::test::PopupKind::Message);
    EXPECT_EQ(rec[0].title, "! Error");
    EXPECT_EQ(rec[0].text, "Nothing to do.");
    EXPECT_EQ(rec[1].kind, ui::test::PopupKind::Confirm);
    EXPECT_EQ(rec[3].kind, ui::test::PopupKind::FileSelect);
    EXPECT_EQ(rec[3].text, "*.mod");
    EXPECT_EQ(ui::test::lastPopup().title, "Name");
}

TEST_F(UiTest, HelpShowsItsSectionOrSaysTheFileIsMissing) {
    EXPECT_EQ(ui::showHelp("help.txt", 1010), 0);
    EXPECT_EQ(ui::test::lastPopup().kind, ui::test::PopupKind::Help);
    EXPECT_EQ(ui::test::lastPopup().text, "The rate table.\n");
    ui::showHelp("help.txt", 0);
    EXPECT_NE(ui::test::lastPopup().text.find("Ivale help contents"), std::string::npos);
    EXPECT_EQ(ui::showHelp("Ivale.hlp", 1001), ui::UI_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ui::test::lastPopup().kind, ui::test::PopupKind::Message);
    EXPECT_NE(ui::test::lastPopup().text.find("could not be opened"), std::string::npos);

    // A help file with CR line ends (or CR LF) shows the same section.
    std::string text;
    {
        std::ifstream in(std::string(UITEST_DIR) + "/help.txt", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const char* end : {"\r", "\r\n"}) {
        std::string converted;
        for (char ch : text) converted += ch == '\n' ? std::string(end) : std::string(1, ch);
        const std::string path =
            (std::filesystem::temp_directory_path() / ("ivale_help_" + std::to_string(::getpid()) + ".txt")).string();
        { std::ofstream(path, std::ios::binary) << converted; }
        EXPECT_EQ(ui::showHelp(path, 1010), 0);
        EXPECT_EQ(ui::test::lastPopup().text, "The rate table.\n");
        std::filesystem::remove(path);
    }
}

namespace {
int g_pressed = 0;
void pressRun() {
    auto panels = ui::test::loadedPanels();
    ui::test::fireEvent(panels.front(), MAIN_RUN, ui::EVENT_COMMIT);
    ++g_pressed;
}
void quitWith3() { ui::quitUserInterface(3); }
void neverRun() { ++g_pressed; }
}  // namespace

TEST_F(UiTest, RunUserInterfaceRunsTheSessionUntilQuit) {
    load(MAIN);
    g_pressed = 0;
    ui::test::queueAction(pressRun);
    ui::test::queueAction(quitWith3);
    ui::test::queueAction(neverRun);
    EXPECT_EQ(ui::runUserInterface(), 3);
    EXPECT_EQ(g_pressed, 1);
    EXPECT_EQ(eventsOf(MAIN_RUN), (std::vector<int>{ui::EVENT_COMMIT}));
    ui::processSystemEvents();  // nothing pending: returns at once
    ui::processDrawEvents();
    // The action left over runs in the next session.
    ui::test::queueAction(quitWith3);
    ui::runUserInterface();
    EXPECT_EQ(g_pressed, 2);
}

TEST_F(UiTest, ChildAndPopupPanels) {
    const int mainP = load(MAIN);
    const int child = load(GRAPHS, mainP);
    EXPECT_NE(mainP, child);
    EXPECT_EQ(ui::loadPanel(mainP + child + 100, "uitest.uir", GRAPHS), ui::UI_ERR_NO_SUCH_PANEL);
    // Two instances of one panel are independent.
    const int second = load(GRAPHS);
    ui::setGraphCursor(child, GRAPHS_TRACE, 2, 9.0, 9.0);
    double x = 0, y = 0;
    ui::getGraphCursor(second, GRAPHS_TRACE, 2, x, y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(ui::test::loadedPanels(), (std::vector<int>{mainP, child, second}));

    ui::displayPanel(mainP);
    ASSERT_EQ(ui::installPopup(child), 0);
    EXPECT_EQ(ui::test::visiblePanelCount(), 2);
    ASSERT_EQ(ui::removePopup(child), 0);
    EXPECT_EQ(ui::test::visiblePanelCount(), 1);
    EXPECT_EQ(ui::printPanel(mainP), 0);
}

TEST_F(UiTest, PrintRequestsAndTheActivePanel) {
    const int mainP = load(MAIN);
    const int child = load(GRAPHS, mainP);
    EXPECT_LT(ui::getActivePanel(), 0);   // nothing shown yet
    ui::test::clearPrintRequests();
    ui::setPanelAttribute(child, ui::ATTR_BACKCOLOR, ui::COLOR_RED);
    // printPanel(panel) asks first; the dialog flag is handed on as given.
    EXPECT_EQ(ui::printPanel(child), 0);
    EXPECT_EQ(ui::printPanel(child, 0), 0);
    ui::test::setPrintResult(ui::UI_ERR_PRINT);
    EXPECT_EQ(ui::printPanel(mainP, 1), ui::UI_ERR_PRINT);
    ui::test::setPrintResult(0);
    ASSERT_EQ(ui::test::printRequests().size(), 3u);
    EXPECT_EQ(ui::test::printRequests()[0].panel, child);
    EXPECT_EQ(ui::test::printRequests()[0].showDialog, 1);
    EXPECT_EQ(ui::test::printRequests()[0].backColor, ui::COLOR_RED);
    EXPECT_EQ(ui::test::printRequests()[1].showDialog, 0);
    EXPECT_EQ(ui::printPanel(child + mainP + 100), ui::UI_ERR_NO_SUCH_PANEL);

    // Active: the last panel shown whose parents are shown too.
    ui::displayPanel(child);
    EXPECT_LT(ui::getActivePanel(), 0);   // its parent is hidden
    ui::displayPanel(mainP);
    EXPECT_EQ(ui::getActivePanel(), mainP);
    ui::setActivePanel(child);
    EXPECT_EQ(ui::getActivePanel(), child);
    ui::hidePanel(child);
    EXPECT_EQ(ui::getActivePanel(), mainP);
}

TEST(UiProgramDirectory, DefaultsToTheExecutablesDirectory) {
    // Whatever the test set before, an explicit directory is used as given.
    ui::setProgramDirectory("/opt/ivale");
    EXPECT_EQ(ui::programDirectory(), "/opt/ivale");
    EXPECT_EQ(ui::fullPathInProgramDirectory("config.mod"), "/opt/ivale/config.mod");
    ui::setProgramDirectory("");
    const std::string dir = ui::programDirectory();
    EXPECT_FALSE(dir.empty());
    EXPECT_EQ(dir, std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

// While long work runs, only its stop control, popups it installs and timers
// reach their callbacks; values typed elsewhere are refused and nothing is
// kept for later.
TEST_F(UiTest, BusyWorkRefusesCommandsButItsStopControl) {
    const int p = load(MAIN);
    const int bar = ui::getPanelMenuBar(p);
    const int popup = load(GRAPHS, p);
    ui::setCtrlAttribute(p, MAIN_TICK, ui::ATTR_ENABLED, 1);
    ui::beginBusy(p, MAIN_STOP);
    ui::beginBusy(0, 0);   // nested work keeps the outer stop control
    EXPECT_TRUE(ui::isBusy());
    ui::test::fireEvent(p, MAIN_RUN, ui::EVENT_COMMIT);
    ui::test::fireEvent(p, MAIN_RUN, ui::EVENT_RIGHT_CLICK);
    ui::test::fireMenu(bar, BAR_FILE_OPEN);
    ui::test::clearPopups();
    ui::test::firePanelEvent(p, ui::EVENT_CLOSE);
    // Closing the window: it stays, and the user is told how to end the work.
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
    EXPECT_EQ(ui::test::popups()[0].text, "Work is running: the window stays open until it ends. Stop (or Esc) ends "
                                          "it now; then close the window.");
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_INT, 50), ui::UI_ERR_WRONG_TYPE);
    int value = 0;
    ui::getCtrlVal(p, MAIN_INT, value);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(menuCalls().empty());
    // Timers and the stop control go on; Esc works the stop control too.
    ui::test::tickTimers();
    EXPECT_EQ(eventsOf(MAIN_TICK), (std::vector<int>{ui::EVENT_TIMER_TICK}));
    ui::setCtrlVal(p, MAIN_STOP, 0);
    ui::requestBusyStop();
    ui::getCtrlVal(p, MAIN_STOP, value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(eventsOf(MAIN_STOP).size(), 2u);   // value changed, commit
    // A popup the work installs takes input; one installed before would not.
    ASSERT_EQ(ui::installPopup(popup), 0);
    calls().clear();
    ui::test::fireEvent(popup, GRAPHS_TRACE, ui::EVENT_COMMIT);
    EXPECT_EQ(calls().size(), 1u);
    ui::removePopup(popup);
    ui::endBusy();
    EXPECT_TRUE(ui::isBusy());
    ui::endBusy();
    EXPECT_FALSE(ui::isBusy());
    // Work over: everything takes input again, nothing refused comes back.
    calls().clear();
    EXPECT_TRUE(menuCalls().empty());
    ui::test::fireEvent(p, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(calls().size(), 1u);
    ui::endBusy();   // one end too many changes nothing
    EXPECT_FALSE(ui::isBusy());
}

// A command that cannot have its memory ends there, says so in a window (not
// only on standard error) and leaves the program taking events as before.
TEST_F(UiTest, ACallbackOutOfMemoryIsToldInAWindowAndTheProgramGoesOn) {
    const int p = load(MAIN);
    callbackAction() = [] { throw std::bad_alloc(); };
    ui::test::fireEvent(p, MAIN_S1ON, ui::EVENT_COMMIT);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Error");
    EXPECT_NE(ui::test::popups()[0].text.find("Not enough memory for this command"), std::string::npos);
    callbackAction() = nullptr;
    calls().clear();
    ui::test::fireEvent(p, MAIN_S1ON, ui::EVENT_COMMIT);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(ui::test::popups().size(), 1u);
}
