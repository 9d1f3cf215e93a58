// The main window's commands through the panels: editor switch, quitting,
// the file-information panel, the output-graph cursors, the cut-off mirror,
// printing and the active panel, and the help texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/analysis_state.h"
#include "core/main_panel.h"
#include "core/printing.h"
#include "shared/shared_state.h"
#include "model_uir.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "tests/files/panels_fixture.h"

namespace ivale {
namespace {

using testing::popupShown;

class MainPanelTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // Hiding every loaded panel first means each shown() check reflects only what the test
        // itself displays or a command opens.
        for (int p : ui::test::loadedPanels()) ui::hidePanel(p);
        ui::displayPanel(panelHandle);
        ui::test::clearPrintRequests();
        ui::test::setPrintResult(0);
        // The analysis panel starts out marked as current, so a command that changes it can be
        // seen; the table editor test expects "MN" afterwards.
        copyToBuffer(currentpanel, "AN");
    }
    // A panel counts as shown when its ATTR_VISIBLE reads nonzero.
    static bool shown(int panel) {
        int v = 0;
        ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
    // Reads a numeric control as a double; used for the cursor readouts, the mirrored cut-off
    // boxes and the grid's rate boxes.
    static double number(int panel, int ctrl) {
        double v = 0;
        ui::getCtrlVal(panel, ctrl, v);
        return v;
    }
};

// ---------------------------------------------------------------- editors

TEST_F(MainPanelTest, TableEditorTakesOverWithoutCopyingRates) {
    // The value 1 marks the grid form as active; the table editor command must switch it to 0 and
    // the grid editor command back to 1.
    i_ModelInterface = 1;
    // A marker rate in the table form: after the switch it must still be 55, not the grid's 123.
    Tk[1][2] = 55.0f;
    SetTableKValues();
    // Only the control is set, not K1on, so K1on equal to 123 afterwards proves the switch read
    // the grid panel.
    ui::setCtrlVal(panelHandle, MAIN_K1ON, 123.0);   // typed, not yet read
    // The analysis and single-channel panels are shown so the test can see that the switch to the
    // table editor hides them.
    ui::displayPanel(panelHandleAn);
    ui::displayPanel(panelHandleSC);
    ASSERT_EQ(0, ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_MODEL_TABLEEDITOR));
    EXPECT_EQ(0, i_ModelInterface);
    EXPECT_STREQ("MN", currentpanel);
    EXPECT_DOUBLE_EQ(123.0, K1on);                   // the grid panel was read first
    EXPECT_TRUE(shown(panelHandleRates));
    EXPECT_FALSE(shown(panelHandleAn));
    EXPECT_FALSE(shown(panelHandleSC));
    EXPECT_FLOAT_EQ(55.0f, Tk[1][2]);                // the table form keeps its own rates
    EXPECT_NE(123.0f, Tk[1][2]);

    // Back to the grid: the table cells are read, the grid is written back.
    K1on = 7.0;
    // K1on was set directly to 7, so the grid control showing 7 afterwards means the switch wrote
    // the variables back into the grid.
    ASSERT_EQ(0, ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_MODEL_GRIDEDITOR));
    EXPECT_EQ(1, i_ModelInterface);
    EXPECT_FALSE(shown(panelHandleRates));
    EXPECT_DOUBLE_EQ(7.0, number(panelHandle, MAIN_K1ON));

    // Switching to the form already active reads and writes nothing.
    ui::setCtrlVal(panelHandle, MAIN_K1ON, 9.0);
    // The callback is called directly with the grid form already active; K1on staying 7 while the
    // control holds 9 shows nothing was read.
    FxnMainModel(0, 0, nullptr, 0);
    EXPECT_DOUBLE_EQ(7.0, K1on);
    EXPECT_EQ(1, i_ModelInterface);
}

// ---------------------------------------------------------------- quitting

bool sessionWentOn = false;
// Queued after the quit action, this runs only if the event loop keeps going, so sessionWentOn
// tells whether the program quit.
void markSession() { sessionWentOn = true; }
void closeMainWindow() { ui::test::firePanelEvent(panelHandle, ui::EVENT_CLOSE); }
void chooseQuitFromMenu() { ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_QUIT); }
void pressQuitButton() { ui::test::fireEvent(panelHandle, MAIN_QUITBUTTON, ui::EVENT_COMMIT); }

TEST_F(MainPanelTest, ClosingTheWindowTheQuitMenuOrTheQuitButtonAsksAndQuitsOnlyOnYes) {
    // Each of the three ways to quit is tried first with a No answer, then with a Yes.
    for (auto quitAction : {closeMainWindow, chooseQuitFromMenu, pressQuitButton}) {
        for (bool yes : {false, true}) {
            ui::test::clearPopups();
            sessionWentOn = false;
            // The answer is queued before the action so that the confirmation popup the action
            // raises takes it.
            yes ? ui::test::queueYes() : ui::test::queueNo();
            ui::test::queueAction(quitAction);
            ui::test::queueAction(markSession);
            EXPECT_EQ(0, ui::runUserInterface());
            // For example, yes=false: No keeps the loop running, markSession sets the flag, and
            // the expected value !false is true.
            EXPECT_EQ(!yes, sessionWentOn) << "yes=" << yes;
            // Popups are cleared each round, so exactly one confirmation must appear for each quit
            // attempt.
            ASSERT_EQ(1u, ui::test::popups().size());
            EXPECT_EQ(ui::test::PopupKind::Confirm, ui::test::lastPopup().kind);
            EXPECT_EQ("", ui::test::lastPopup().title);
            EXPECT_EQ("Are you ready to exit Ionvale ?", ui::test::lastPopup().text);
        }
    }
    // Other events of the main window are ignored.
    ui::test::firePanelEvent(panelHandle, ui::EVENT_PANEL_SIZE);
    // The popup list still holds the last round's single confirmation, so a count of 1 means the
    // resize event raised no new one.
    EXPECT_EQ(1u, ui::test::popups().size());
}

// ---------------------------------------------------------------- file information

TEST_F(MainPanelTest, FileInformationPanelOpensFromTheMenuAndClosesWithItsButton) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_FILEINFO);
    EXPECT_TRUE(shown(panelHandleFileInfo));
    // A left click is not a commit, so the panel must stay open until the commit below.
    ui::test::fireEvent(panelHandleFileInfo, FILEINFO_CLOSE, ui::EVENT_LEFT_CLICK);
    EXPECT_TRUE(shown(panelHandleFileInfo));
    ui::test::fireEvent(panelHandleFileInfo, FILEINFO_CLOSE, ui::EVENT_COMMIT);
    EXPECT_FALSE(shown(panelHandleFileInfo));
}

// ---------------------------------------------------------------- cursors

TEST_F(MainPanelTest, CursorsReportTimesValuesSignedDifferencesMeanAndVariance) {
    // 100 samples of i squared, 0.5 time units apart; cursor x values are sample positions, so
    // each time readout is x times 0.5.
    ul_length = 100;
    adinterval = 0.5f;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = float(i * i);
    struct Case {
        double x1, x2;
    };
    // The same cursor pair is given in both orders; the mean and variance must match, so the
    // window begins at the lower cursor whichever cursor holds it.
    for (const Case c : {Case{10.7, 20.2}, Case{20.2, 10.7}}) {
        ui::setGraphCursor(panelHandle, MAIN_GRAPH, 1, c.x1, 3.0);
        ui::setGraphCursor(panelHandle, MAIN_GRAPH, 2, c.x2, -1.5);
        // Cursor 2 is made active before the commit; the check below shows the report leaves it
        // active.
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_ACTIVE_CURSOR, 2);
        ui::test::fireEvent(panelHandle, MAIN_GRAPH, ui::EVENT_COMMIT);

        // Window: samples 10 .. 18 (start at the left cursor, 9 samples).
        double sum = 0;
        for (int i = 10; i < 19; ++i) sum += double(i * i);
        // The samples 100, 121, 144, 169, 196, 225, 256, 289 and 324 sum to 1824, which gives a
        // mean of about 202.67.
        const double mean = sum / 9;
        double ss = 0;
        for (int i = 10; i < 19; ++i) ss += (i * i - mean) * (i * i - mean);
        EXPECT_FLOAT_EQ(float(mean), baseline);
        // The squared deviations are divided by 8, one less than the 9 samples.
        EXPECT_FLOAT_EQ(float(ss / 8), baselinevariance);
        EXPECT_DOUBLE_EQ(c.x1, cursor_data_x1);
        EXPECT_DOUBLE_EQ(c.x2, cursor_data_x2);
        EXPECT_DOUBLE_EQ(3.0, cursor_data_y1);
        EXPECT_DOUBLE_EQ(-1.5, cursor_data_y2);
        EXPECT_DOUBLE_EQ(c.x1 * 0.5, number(panelHandle, MAIN_CURSORT1));
        EXPECT_DOUBLE_EQ(c.x2 * 0.5, number(panelHandle, MAIN_CURSORT2));
        EXPECT_DOUBLE_EQ(3.0, number(panelHandle, MAIN_CURSORY1));
        EXPECT_DOUBLE_EQ(-1.5, number(panelHandle, MAIN_CURSORY2));
        // The time difference is signed: in the reversed case it is (10.7 - 20.2) * 0.5 = -4.75.
        EXPECT_DOUBLE_EQ((c.x2 - c.x1) * 0.5, number(panelHandle, MAIN_CURSORDT));
        // The y values stay with cursor numbers 1 and 2 in both orders, so y2 - y1 = -1.5 - 3.0 =
        // -4.5 each time.
        EXPECT_DOUBLE_EQ(-4.5, number(panelHandle, MAIN_CURSORDY));
        EXPECT_DOUBLE_EQ(double(baseline), number(panelHandle, MAIN_CURSORMEAN));
        EXPECT_DOUBLE_EQ(double(baselinevariance), number(panelHandle, MAIN_CURSORVAR));
        int active = 0;
        ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_ACTIVE_CURSOR, active);
        EXPECT_EQ(2, active);
    }

    // The cursor button reports again after the cursors moved.
    ui::setGraphCursor(panelHandle, MAIN_GRAPH, 1, 0.0, 0.0);
    ui::setGraphCursor(panelHandle, MAIN_GRAPH, 2, 4.0, 0.0);
    ui::test::fireEvent(panelHandle, MAIN_CURSORBUTTON, ui::EVENT_COMMIT);
    // Cursors at 0 and 4 cover samples 0 to 3, giving a mean of 14 / 4 = 3.5 and a time difference
    // of 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ((0 + 1 + 4 + 9) / 4.0f, baseline);
    EXPECT_DOUBLE_EQ(2.0, number(panelHandle, MAIN_CURSORDT));
}

TEST_F(MainPanelTest, SecondCutoffBoxIsMirroredIntoTheOtherTwo) {
    // A user edit of the second cut-off box must reach Fc_cutoff, the filter panel's box and the
    // main panel's automatic box.
    ui::test::userSetValue(panelHandle, MAIN_FC2, 3.5);
    EXPECT_FLOAT_EQ(3.5f, Fc_cutoff);
    EXPECT_DOUBLE_EQ(3.5, number(panelHandleNoise, NOISE_FC));
    EXPECT_DOUBLE_EQ(3.5, number(panelHandle, MAIN_AUTOFC));
}

// ---------------------------------------------------------------- printing

TEST_F(MainPanelTest, PrintButtonsPrintTheirPanelOnWhiteAndPutTheColourBack) {
    struct Case {
        int panel, button, printed;
    };
    // A non-white background lets the test see that printing switches to white and then restores
    // the panel's own colour.
    const int grey = ui::makeColor(200, 210, 220);
    for (const Case c : {Case{panelHandle, MAIN_PRINT, panelHandle},
                         Case{panelHandleAn, ANALYSIS_PRINT, panelHandleAn},
                         Case{panelHandleStim, STIM_PRINT, panelHandleStim},
                         Case{panelHandleSC, SC_PRINT, panelHandleSC}}) {
        // The print log is cleared for each case, so each button must make exactly one request.
        ui::test::clearPrintRequests();
        ui::setPanelAttribute(c.printed, ui::ATTR_BACKCOLOR, grey);
        ui::displayPanel(c.panel);
        ui::test::fireEvent(c.panel, c.button, ui::EVENT_COMMIT);
        ASSERT_EQ(1u, ui::test::printRequests().size());
        const auto r = ui::test::printRequests().front();
        EXPECT_EQ(c.printed, r.panel);
        EXPECT_EQ(1, r.showDialog);
        // Each request is made with the print dialog on a white background, while the panel
        // afterwards is grey again.
        EXPECT_EQ(ui::COLOR_WHITE, r.backColor);
        int colour = 0;
        ui::getPanelAttribute(c.printed, ui::ATTR_BACKCOLOR, colour);
        EXPECT_EQ(grey, colour);
    }
}

TEST_F(MainPanelTest, PrintCommandsOfTheMainWindowPrintThePanelInView) {
    const int bar = ui::getPanelMenuBar(panelHandle);
    ui::test::fireMenu(bar, MAINMENU_FILE_PRINTSETUP);
    ASSERT_EQ(1u, ui::test::printRequests().size());
    // With only the main panel in view, the menu's print setup prints the main panel.
    EXPECT_EQ(panelHandle, ui::test::printRequests().back().panel);

    ui::displayPanel(panelHandleAn);   // a work panel covers the main panel
    ui::test::fireMenu(bar, MAINMENU_FILE_PRINTSETUP);
    ui::test::fireEvent(panelHandle, MAIN_PRINT, ui::EVENT_COMMIT);
    // The first request plus one from the menu and one from the print button, both of which print
    // the covering analysis panel.
    ASSERT_EQ(3u, ui::test::printRequests().size());
    EXPECT_EQ(panelHandleAn, ui::test::printRequests()[1].panel);
    EXPECT_EQ(panelHandleAn, ui::test::printRequests()[2].panel);
    EXPECT_EQ(1, ui::test::printRequests()[2].showDialog);
}

// The active panel follows the order of display, a popup outranks it, and a hidden main window
// takes its children off screen.
TEST_F(MainPanelTest, ActivePanelIsTheLastShownOnScreenAndThePopupOnTop) {
    ui::displayPanel(panelHandleAn);
    ui::displayPanel(panelHandleStim);
    EXPECT_EQ(panelHandleStim, ui::getActivePanel());
    ui::hidePanel(panelHandleStim);
    // Hiding the top panel makes the one shown before it active again.
    EXPECT_EQ(panelHandleAn, ui::getActivePanel());
    ui::setActivePanel(panelHandle);
    EXPECT_EQ(panelHandle, ui::getActivePanel());
    ui::installPopup(panelHandleFileInfo);
    EXPECT_EQ(panelHandleFileInfo, ui::getActivePanel());
    ui::removePopup(panelHandleFileInfo);
    // A child of a hidden main window is not on screen.
    ui::hidePanel(panelHandle);
    // A negative value means no panel is active.
    EXPECT_LT(ui::getActivePanel(), 0);
    // The main window is shown again, undoing the hide above.
    ui::displayPanel(panelHandle);
}

TEST_F(MainPanelTest, PrintingWithoutAUsablePrinterIsReported) {
    // Every print call now fails with the print error code.
    ui::test::setPrintResult(ui::UI_ERR_PRINT);
    ui::test::fireEvent(panelHandle, MAIN_PRINT, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("! Error", "The panel could not be printed: no printer could be used."));
    int colour = 0;
    ui::getPanelAttribute(panelHandle, ui::ATTR_BACKCOLOR, colour);
    // Even though printing failed, the panel is not left with the white print background.
    EXPECT_NE(ui::COLOR_WHITE, colour);
}

// ---------------------------------------------------------------- help texts

TEST_F(MainPanelTest, RightClicksShowTheirHelpAndDoNothingElse) {
    struct Case {
        int panel, ctrl;
        const char* text;
    };
    const Case cases[] = {
        {panelHandle, MAIN_QUITBUTTON, "Terminates the program"},
        {panelHandleFileInfo, FILEINFO_CLOSE, "Close File Information Panel"},
        {panelHandle, MAIN_READDATA, "Read Binary or Ascii file."},
        {panelHandle, MAIN_PRINT,
         "Print Modeling Panel. Print from menu to access setup options.\nUses default Windows Printer settings."},
        {panelHandleAn, ANALYSIS_PRINT,
         "Print Analysis Panel as it appears on screen.\nUses default Windows Printer settings."},
        {panelHandleStim, STIM_PRINT,
         "Print Stimulus Panel as it appears on screen.\nUses default Windows Printer settings."},
        {panelHandleSC, SC_PRINT,
         "Print Single Channel Analysis Panel as it appears on screen.\nUses default Windows Printer settings."},
        {panelHandle, MAIN_GRAPH, "Simulated data; cursors mark area for calculating mean and variance."},
        {panelHandle, MAIN_FC2, "Cursor measurements; Mean and diff of simulated data between cursors."},
        {panelHandle, MAIN_CURSORVAR, "Variance of simulated data between cursors."},
        {panelHandle, MAIN_CURSORBUTTON, "Update the mean current and variance reported on panle after moving cursors."},
    };
    // Every right-click must raise exactly one popup titled "? Help" with that control's own text.
    for (const Case& c : cases) {
        ui::test::clearPopups();
        ui::test::fireEvent(c.panel, c.ctrl, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(1u, ui::test::popups().size()) << c.text;
        EXPECT_EQ("? Help", ui::test::lastPopup().title);
        EXPECT_EQ(c.text, ui::test::lastPopup().text);
    }
    // The right-clicks on the print buttons printed nothing, and the one on the quit button left
    // the main window shown.
    EXPECT_TRUE(ui::test::printRequests().empty());
    EXPECT_TRUE(shown(panelHandle));
}

}  // namespace
}  // namespace ivale
