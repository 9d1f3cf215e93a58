// Test access to the headless front end: scripted popup answers, the record
// of every popup shown, and simulated user input on controls.
#pragma once

#include <string>
#include <vector>

namespace ivale::ui::test {

enum class PopupKind { Message, Confirm, Prompt, FileSelect, MultiFileSelect, Help };

struct PopupRecord {
    PopupKind kind;
    std::string title;
    std::string text;       // message text, prompt text, or file-select default spec
    std::string typeList;   // file selects: the type list offered
    int mode = -1;          // file select: FILE_OPEN or FILE_SAVE; -1 for other popups
    std::string directory;  // file selects: the folder the dialog starts in ("" = current)
};

// One scripted answer; popups consume answers in order. With an empty queue:
// messages are acknowledged, confirms answer "no", prompts and file
// selections are cancelled.
struct Answer {
    enum Kind { Ok, Yes, No, Cancel, File, Files, Text } kind = Ok;
    std::string text;                  // File: the chosen path; Text: the typed response
    std::vector<std::string> files;    // Files
    bool fileIsNew = false;            // File: FILE_NEW instead of FILE_EXISTING
};

void queueAnswer(const Answer& answer);
void queueYes();
void queueNo();
void queueCancel();
void queueFile(const std::string& path, bool isNew = false);
void queueText(const std::string& text);
int pendingAnswers();
void clearAnswers();

const std::vector<PopupRecord>& popups();
// Called with each popup as it is shown, before it takes its answer (null:
// none), so that a test can see what the panels showed when the question
// came; returns the observer it replaces.
using PopupObserver = void (*)(const PopupRecord& popup);
PopupObserver observePopups(PopupObserver observer);
// Forgets the recorded popups and help requests.
void clearPopups();
// Forgets the settings kept in memory (window geometry, last folders).
void forgetSettings();
// Last popup shown, or an empty record.
PopupRecord lastPopup();

// Every request to open the help file (showHelp), in order, whether or not
// the file could be read: the path asked for and the context (0: contents).
struct HelpRequest {
    std::string file;
    int context;
};
const std::vector<HelpRequest>& helpRequests();

// Simulated user input: sets the value as if typed (coerced into range) and
// sends EVENT_VAL_CHANGED then EVENT_COMMIT to the control's callback.
int userSetValue(int panel, int ctrl, int value);
int userSetValue(int panel, int ctrl, double value);
int userSetValue(int panel, int ctrl, const std::string& value);
int userSetTableCell(int panel, int ctrl, int row, int column, double value);
// Drags graph cursor `cursor` to (x, y) and releases it, as the user does:
// snaps in snap mode, makes it the active cursor, sends EVENT_VAL_CHANGED then
// EVENT_COMMIT.
int userMoveGraphCursor(int panel, int ctrl, int cursor, double x, double y);
// Sends one event to a control's callback (commit of a button, right click...).
// On a table, a click event with a row and column (eventData1/2 >= 1) also
// makes that cell the active cell.
int fireEvent(int panel, int ctrl, int event, int eventData1 = 0, int eventData2 = 0);
// Sends one event to a panel's callback (EVENT_CLOSE...).
int firePanelEvent(int panel, int event);
// Calls a menu item's callback.
int fireMenu(int menuBar, int item);
// Sets the mouse state reported by getRelativeMouseState (in panel pixels).
void setMouseState(int panelX, int panelY, bool leftDown, bool rightDown);
// Ticks every enabled timer once.
void tickTimers();
// Actions that runUserInterface runs in order before returning (a test's
// "user session"); each is any callable.
void queueAction(void (*action)());

// Printing: every printPanel call is recorded with the panel's background
// colour at that moment; prints return `result` (0 by default, or e.g.
// UI_ERR_PRINT to act out a machine without a usable printer).
struct PrintRecord {
    int panel;
    int showDialog;
    int backColor;
    std::string pdfFile;   // the PDF file a print to a file would propose
};
const std::vector<PrintRecord>& printRequests();
void clearPrintRequests();
void setPrintResult(int result);

// Number of panels currently shown (displayed and not hidden).
int visiblePanelCount();
// Handles of every loaded panel, in load order.
std::vector<int> loadedPanels();

// Forgets every loaded panel, callbacks stay registered (between tests in one
// process).
void resetPanels();

// Lets loadPanel accept callback names no code registered (they stay
// unbound). For tests that build every panel of a resource file without
// linking the whole program. Off by default.
void setUnknownCallbacksAllowed(bool allow);

}  // namespace ivale::ui::test
