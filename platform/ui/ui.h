// Panel run time: the user-interface layer every part of the program talks to.
//
// Panels and their controls are described in resource files (a readable text
// format, see resource_format.md) and loaded at run time. The run time keeps
// the state of every control itself (values, attributes, table cells, plots,
// cursors), so program code and tests see exactly the same values whichever
// front end is installed:
//   - the Qt front end (what users run) mirrors that state into widgets and
//     turns user input into value changes and events;
//   - the headless front end (tests) has no windows, answers popups from a
//     queued script and records every popup it was asked to show.
//
// Conventions
//   - Panel handles and control ids are positive ints; functions that can fail
//     return a negative UiError (or 0 / a handle on success).
//   - Control ids come from the header generated from the resource file
//     (e.g. model_uir.h): MAIN_K1ON and the like. Members of a control family
//     declared in one line get consecutive ids.
//   - A control keeps its value exactly as set: a double control returns the
//     very double it was given; precision and format only affect display.
//   - Table cells, list items and rows/columns are addressed from 1.
//   - Colours are 0xRRGGBB ints (makeColor).
//   - No exception leaves this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ivale::ui {

// ---------------------------------------------------------------- errors
enum UiError : int {
    UI_OK = 0,
    UI_ERR_NOT_STARTED = -1,      // run time not started
    UI_ERR_FILE_NOT_FOUND = -2,   // resource file missing or unreadable
    UI_ERR_BAD_FILE = -3,         // resource file malformed (stderr names file, line, reason)
    UI_ERR_NO_SUCH_PANEL = -4,    // resource id not in the file / bad panel handle
    UI_ERR_NO_SUCH_CONTROL = -5,
    UI_ERR_WRONG_TYPE = -6,       // value/attribute type does not fit the control
    UI_ERR_OUT_OF_RANGE = -7,     // row, column, item, cursor index out of range
    UI_ERR_NO_SUCH_PLOT = -8,
    UI_ERR_UNKNOWN_CALLBACK = -9,
    UI_ERR_PRINT = -10,           // the panel could not be printed (no usable printer)
    UI_ERR_OUT_OF_MEMORY = -11,   // no memory for a plot's copy (told in a message, the graph as it was)
};

// ---------------------------------------------------------------- events
enum Event : int {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,          // value committed / button pressed / cursor released
    EVENT_VAL_CHANGED = 2,     // value changed while editing or dragging
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,     // program answers with the control's "? Help" popup
    EVENT_KEYPRESS = 6,
    EVENT_GOT_FOCUS = 7,
    EVENT_LOST_FOCUS = 8,
    EVENT_CLOSE = 12,          // panel: the user closed its window
    EVENT_PANEL_SIZE = 13,
    EVENT_TIMER_TICK = 20,
};

// Control callback: (panel, control, event, callback data, event data 1, event data 2).
// Returns 0. For EVENT_LEFT_CLICK on a table, eventData1/2 are row/column.
using CtrlCallback = int (*)(int panel, int control, int event, void* callbackData,
                             int eventData1, int eventData2);
// Menu callback: (menu bar, menu item, callback data, panel).
using MenuCallback = void (*)(int menuBar, int menuItem, void* callbackData, int panel);

// Callbacks are bound by name from the resource files. Each callback registers
// itself once, next to its definition:
//     int FxnK1on(int, int, int, void*, int, int) { ... }
//     UI_CALLBACK(FxnK1on);
// Loading a resource file that names an unregistered callback fails.
bool registerCallback(const char* name, CtrlCallback fn);
bool registerMenuCallback(const char* name, MenuCallback fn);
CtrlCallback findCallback(const std::string& name);
MenuCallback findMenuCallback(const std::string& name);

#define UI_CALLBACK(fn) \
    [[maybe_unused]] static const bool ui_registered_##fn = ::ivale::ui::registerCallback(#fn, fn)
#define UI_MENU_CALLBACK(fn) \
    [[maybe_unused]] static const bool ui_registered_##fn = ::ivale::ui::registerMenuCallback(#fn, fn)

// ---------------------------------------------------------------- run time
// Starts the run time with the installed front end (headless if none was
// installed). Returns 0, or UI_ERR_NOT_STARTED when the front end cannot start.
int initRunTime(int argc, char** argv);
bool runTimeStarted();
// The command-line arguments after the program name that the front end left
// for the program (Qt takes its own, such as "-platform offscreen"), as the
// last initRunTime was given them.
std::vector<std::string> programArguments();
// The arguments the front end will leave for the program when initRunTime is
// given `argc` and `argv`, told before it starts (no display is opened), so
// that a command line at fault is refused without a display.
std::vector<std::string> programArguments(int argc, char** argv);
// Runs the event loop until quitUserInterface is called; returns its code.
// (Headless: runs whatever the test queued and returns.)
int runUserInterface();
void quitUserInterface(int code);
// Lets the front end deliver pending user input and redraw; callbacks may run
// from inside this call. Long computations call it between steps.
void processSystemEvents();
// Redraws only (no user input is delivered).
void processDrawEvents();

// ---------------------------------------------------------------- busy
// While long work runs inside a callback and lets the run time process
// events, only what must stay live is served: repaints, window moves, the
// work's stop control, popups the work opens itself (with every window they
// open in turn: a completer's list, a drop-down, a menu) and scroll bars. Any
// other user input (clicks, keys, menus, closing a window) is refused and
// never delivered later; the Qt front end shows a short note where it was
// refused, and Esc works the stop control. Calls nest; the outermost names
// the stop control (0, 0 for none).
void beginBusy(int stopPanel, int stopCtrl);
// Ends one level; the last one first lets input still queued arrive (and be
// refused) before the run time takes commands again.
void endBusy();
bool isBusy();
// Esc during busy work: the stop control set to 1 as a click on it would.
void requestBusyStop();
// Suspends the busy state while long work waits for an answer on a panel of
// its own; resumeBusy brings back the state suspended last.
void suspendBusy();
void resumeBusy();
// The note shown where input was refused while busy.
inline constexpr const char* kBusyNote = "Busy: Stop (or Esc) ends the current work first.";
// What closing a window while work runs is told (the window stays open).
inline constexpr const char* kBusyClose =
    "Work is running: the window stays open until it ends. Stop (or Esc) ends it now; then close the window.";
inline constexpr const char* kBusyCloseNoStop = "Work is running: the window stays open until it ends.";

// ---------------------------------------------------------------- panels
// Loads panel `resourceId` from resource file `file` (a bare name is looked up
// in the program's directory) as a child of `parent` (0 = top-level).
// Returns the new panel handle, or a negative UiError after writing one line
// to stderr naming the file and the fault.
int loadPanel(int parent, const std::string& file, int resourceId);
// The line the last refused loadPanel wrote on standard error ("" before
// any): a program shows it where no standard error is read.
std::string lastLoadFailure();
// Lets go of the resource files loadPanel parsed (kept so that a file is
// parsed once however many of its panels are loaded). A program that has
// loaded every panel it shows calls it to free their memory.
void forgetResourceFiles();
int displayPanel(int panel);
int hidePanel(int panel);
// Installs/removes a panel as a modal popup (only it takes input while shown).
int installPopup(int panel);
int removePopup(int panel);
// Prints the panel as it is shown (controls, graphs, its background colour).
// showDialog 1: the print dialog first, where the user chooses a printer or
// printing to a PDF file; 0: straight to the default printer (the dialog
// when there is none). Returns 0 when printed or when the user cancelled the
// dialog, UI_ERR_PRINT when nothing could be printed. printPanel(panel) is
// printPanel(panel, 1).
int printPanel(int panel);
int printPanel(int panel, int showDialog);
// The same; a print to a PDF file proposes `documentName`.pdf (the name of
// the file in use, say) in the folder where a PDF was last printed to (kept
// across starts; before the first, the current folder when it may be
// written, else the user's home folder).
int printPanel(int panel, int showDialog, const std::string& documentName);
// The active panel: the modal popup on top when one is installed, otherwise
// the shown panel (whose parents are shown too) displayed or made active
// last. UI_ERR_NO_SUCH_PANEL when no panel is shown.
int getActivePanel();
// Makes a panel the active one (a shown panel is also brought to the front).
int setActivePanel(int panel);

// Panel attributes (see Attr): ATTR_TITLE, ATTR_VISIBLE, ATTR_WINDOW_ZOOM
// (WINDOW_NORMAL / WINDOW_MAXIMIZE), ATTR_TOP, ATTR_LEFT, ATTR_WIDTH,
// ATTR_HEIGHT, ATTR_BACKCOLOR, ATTR_DIMMED.
int setPanelAttribute(int panel, int attr, int value);
int setPanelAttribute(int panel, int attr, const std::string& value);
int getPanelAttribute(int panel, int attr, int& value);
int getPanelAttribute(int panel, int attr, std::string& value);

// ---------------------------------------------------------------- controls
enum ControlKind : int {
    KIND_NUMERIC = 1,   // int, unsigned, float or double value with range
    KIND_STRING,        // one-line text
    KIND_TEXTBOX,       // multi-line text
    KIND_LABEL,         // text message / decoration (value = its text)
    KIND_TOGGLE,        // binary switch or toggle button, value 0/1
    KIND_LED,           // indicator lamp, value 0/1
    KIND_RING,          // drop-down/ring of (label, value) items
    KIND_LISTBOX,       // list of (label, value) items, optional check marks
    KIND_BUTTON,        // command button
    KIND_TABLE,
    KIND_GRAPH,
    KIND_CANVAS,
    KIND_TIMER,         // invisible; ticks EVENT_TIMER_TICK while enabled
    KIND_DECORATION,    // frame/box, no value
};

enum DataType : int {
    TYPE_NONE = 0,
    TYPE_INT,
    TYPE_UINT,
    TYPE_FLOAT,
    TYPE_DOUBLE,
    TYPE_STRING,
};

// Values. The control's declared data type decides what is stored: a double
// given to a float control is stored as float; a float control read into a
// double gives the float widened; a real given to an int control is
// truncated toward zero. Programmatic sets are stored as given (no coercion
// into min/max); entries typed by the user are coerced into range.
// By kind: numeric controls hold numbers; toggles and LEDs 0/1; rings and
// list boxes select the item with the given value (UI_ERR_OUT_OF_RANGE when
// none has it) and give the selected item's value; strings their text;
// labels their text (= ATTR_LABEL_TEXT); setCtrlVal on a text box APPENDS
// the text (resetTextBox replaces it), getCtrlVal gives its whole text.
int setCtrlVal(int panel, int ctrl, int value);
int setCtrlVal(int panel, int ctrl, unsigned value);
int setCtrlVal(int panel, int ctrl, float value);
int setCtrlVal(int panel, int ctrl, double value);
int setCtrlVal(int panel, int ctrl, const std::string& value);
int setCtrlVal(int panel, int ctrl, const char* value);
int getCtrlVal(int panel, int ctrl, int& value);
int getCtrlVal(int panel, int ctrl, unsigned& value);
int getCtrlVal(int panel, int ctrl, float& value);
int getCtrlVal(int panel, int ctrl, double& value);
int getCtrlVal(int panel, int ctrl, std::string& value);
// Copies at most cap-1 characters and a terminating zero (cap >= 1).
int getCtrlVal(int panel, int ctrl, char* buffer, std::size_t cap);

// Control attributes. Not every attribute applies to every kind; applying one
// that does not fit returns UI_ERR_WRONG_TYPE.
enum Attr : int {
    // general
    ATTR_DIMMED = 1,
    ATTR_VISIBLE,
    ATTR_LABEL_TEXT,
    ATTR_TEXT_COLOR,
    ATTR_TEXT_BGCOLOR,
    ATTR_LABEL_COLOR,
    ATTR_FRAME_COLOR,
    ATTR_CTRL_MODE,        // CTRL_NORMAL, CTRL_HOT, CTRL_INDICATOR
    ATTR_MIN_VALUE,
    ATTR_MAX_VALUE,
    ATTR_PRECISION,        // digits after the point (display only)
    ATTR_FORMAT,           // FORMAT_DECIMAL, FORMAT_SCIENTIFIC, FORMAT_ENGINEERING
    ATTR_DATA_TYPE,        // read-only: DataType
    ATTR_TOP,
    ATTR_LEFT,
    ATTR_WIDTH,
    ATTR_HEIGHT,
    ATTR_CALLBACK_NAME,    // read-only
    ATTR_ON_COLOR,         // LED / toggle colour when on
    ATTR_OFF_COLOR,
    ATTR_TEXT_BOLD,
    ATTR_HELP_TEXT,        // optional tooltip (display only)
    // panels
    ATTR_TITLE = 100,
    ATTR_WINDOW_ZOOM,      // WINDOW_NORMAL, WINDOW_MAXIMIZE
    ATTR_BACKCOLOR,
    // graphs
    ATTR_XNAME = 200,
    ATTR_YNAME,
    ATTR_XAXIS_GAIN,       // displayed x = data x * gain + offset
    ATTR_XAXIS_OFFSET,
    ATTR_YAXIS_GAIN,
    ATTR_YAXIS_OFFSET,
    ATTR_XPRECISION,
    ATTR_YPRECISION,
    ATTR_ACTIVE_CURSOR,    // 1..4
    ATTR_NUM_CURSORS,      // read-only
    ATTR_GRAPH_BGCOLOR,
    ATTR_PLOT_BGCOLOR,
    ATTR_YAXIS_LOG,        // 1: logarithmic y axis, 0: linear (default)
    // tables
    ATTR_NUM_ROWS = 300,   // read-only
    ATTR_NUM_COLUMNS,      // read-only
    ATTR_VERT_SCROLL_OFFSET,      // pixels
    ATTR_HORZ_SCROLL_OFFSET,
    ATTR_VERT_SCROLL_OFFSET_MAX,  // read-only
    ATTR_HORZ_SCROLL_OFFSET_MAX,  // read-only
    ATTR_FIRST_VISIBLE_ROW,
    ATTR_GRID_COLOR,
    ATTR_ACTIVE_CELL_ROW,
    ATTR_ACTIVE_CELL_COLUMN,
    // table cells (setTableCellAttribute / setTableCellRangeAttribute)
    ATTR_CELL_TYPE,        // CELL_NUMERIC, CELL_STRING
    ATTR_CELL_DATA_TYPE,   // DataType of a numeric cell
    ATTR_CELL_MODE,        // CTRL_HOT / CTRL_INDICATOR
    ATTR_CELL_FRAME_COLOR, // per-cell grid-line colour
    // timers
    ATTR_INTERVAL = 400,   // seconds (double)
    ATTR_ENABLED,
    // canvas
    ATTR_PEN_COLOR = 450,
    ATTR_PEN_FILL_COLOR,
    ATTR_PEN_WIDTH,
    // menus
    ATTR_CHECKED = 500,
    ATTR_ITEM_NAME,
};

enum CtrlMode : int { CTRL_NORMAL = 0, CTRL_HOT = 1, CTRL_INDICATOR = 2 };
enum NumFormat : int { FORMAT_DECIMAL = 0, FORMAT_SCIENTIFIC = 1, FORMAT_ENGINEERING = 2 };
enum WindowZoom : int { WINDOW_NORMAL = 0, WINDOW_MAXIMIZE = 1 };
enum CellType : int { CELL_NUMERIC = 0, CELL_STRING = 1 };

int setCtrlAttribute(int panel, int ctrl, int attr, int value);
int setCtrlAttribute(int panel, int ctrl, int attr, double value);
int setCtrlAttribute(int panel, int ctrl, int attr, const std::string& value);
int setCtrlAttribute(int panel, int ctrl, int attr, const char* value);
int getCtrlAttribute(int panel, int ctrl, int attr, int& value);
int getCtrlAttribute(int panel, int ctrl, int attr, double& value);
int getCtrlAttribute(int panel, int ctrl, int attr, std::string& value);

// Kind of a control as loaded; negative UiError for a bad handle/id.
int getCtrlKind(int panel, int ctrl);

// Makes `ctrl` the control with keyboard focus.
int setActiveCtrl(int panel, int ctrl);
int getActiveCtrl(int panel);

// ---------------------------------------------------------------- text boxes
// index -1 appends; otherwise inserts before line `index` (0-based line index).
int insertTextBoxLine(int panel, int ctrl, int index, const std::string& text);
int replaceTextBoxLine(int panel, int ctrl, int index, const std::string& text);
int deleteTextBoxLine(int panel, int ctrl, int index);
int getNumTextBoxLines(int panel, int ctrl, int& count);
int getTextBoxLine(int panel, int ctrl, int index, std::string& text);
// Replaces the whole contents (empty text clears).
int resetTextBox(int panel, int ctrl, const std::string& text);

// ---------------------------------------------------------------- rings, list boxes
// index -1 appends; item indices are 0-based like the items' order.
int insertListItem(int panel, int ctrl, int index, const std::string& label, int value);
int insertListItem(int panel, int ctrl, int index, const std::string& label, double value);
int insertListItem(int panel, int ctrl, int index, const std::string& label, const std::string& value);
int deleteListItem(int panel, int ctrl, int index, int count);   // count -1: to the end
int clearListCtrl(int panel, int ctrl);
int getNumListItems(int panel, int ctrl, int& count);
int getCtrlIndex(int panel, int ctrl, int& index);      // selected item, -1 if none
int setCtrlIndex(int panel, int ctrl, int index);
int getLabelFromIndex(int panel, int ctrl, int index, std::string& label);
int getValueFromIndex(int panel, int ctrl, int index, int& value);
int getValueFromIndex(int panel, int ctrl, int index, double& value);
int getValueFromIndex(int panel, int ctrl, int index, std::string& value);
int isListItemChecked(int panel, int ctrl, int index, int& checked);
int checkListItem(int panel, int ctrl, int index, int checked);

// ---------------------------------------------------------------- tables
struct Cell { int row; int column; };                  // 1-based
struct CellRange { int top; int left; int height; int width; };  // 1-based origin

int insertTableRows(int panel, int ctrl, int index, int count);     // index -1 appends
int deleteTableRows(int panel, int ctrl, int index, int count);     // count -1: to the end
// Puts rows of numbers in place of every row of a table: row i holds
// columns[c][i] in column c + 1, as a number cell of `dataType` (the other
// columns' cells empty). The table is made aside and put in place whole:
// memory running out leaves it as it was.
int replaceTableRows(int panel, int ctrl, const std::vector<std::vector<double>>& columns, int dataType);
int insertTableColumns(int panel, int ctrl, int index, int count);
int deleteTableColumns(int panel, int ctrl, int index, int count);
int getNumTableRows(int panel, int ctrl, int& count);
int getNumTableColumns(int panel, int ctrl, int& count);

int setTableCellVal(int panel, int ctrl, Cell cell, int value);
int setTableCellVal(int panel, int ctrl, Cell cell, float value);
int setTableCellVal(int panel, int ctrl, Cell cell, double value);
int setTableCellVal(int panel, int ctrl, Cell cell, const std::string& value);
int getTableCellVal(int panel, int ctrl, Cell cell, int& value);
int getTableCellVal(int panel, int ctrl, Cell cell, float& value);
int getTableCellVal(int panel, int ctrl, Cell cell, double& value);
int getTableCellVal(int panel, int ctrl, Cell cell, std::string& value);
// Clears values of a range (numeric cells become 0, text cells empty).
int clearTableCellRange(int panel, int ctrl, CellRange range);

// Cell attributes: ATTR_CELL_TYPE, ATTR_CELL_DATA_TYPE, ATTR_PRECISION,
// ATTR_FORMAT, ATTR_TEXT_COLOR, ATTR_TEXT_BGCOLOR, ATTR_CELL_FRAME_COLOR, ATTR_CELL_MODE,
// ATTR_MIN_VALUE, ATTR_MAX_VALUE.
int setTableCellAttribute(int panel, int ctrl, Cell cell, int attr, int value);
int setTableCellAttribute(int panel, int ctrl, Cell cell, int attr, double value);
int getTableCellAttribute(int panel, int ctrl, Cell cell, int attr, int& value);
int setTableCellRangeAttribute(int panel, int ctrl, CellRange range, int attr, int value);
int setTableCellRangeAttribute(int panel, int ctrl, CellRange range, int attr, double value);
// Row/column label texts (shown in the headers).
int setTableRowLabel(int panel, int ctrl, int row, const std::string& label);
int setTableColumnLabel(int panel, int ctrl, int column, const std::string& label);
// The active (focused) cell and a highlighted frame around one cell range.
int setActiveTableCell(int panel, int ctrl, Cell cell);
int getActiveTableCell(int panel, int ctrl, Cell& cell);

// ---------------------------------------------------------------- graphs
enum PlotStyle : int {
    PLOT_THIN_LINE = 0,
    PLOT_FAT_LINE,
    PLOT_POINTS,            // scatter
    PLOT_CONNECTED_POINTS,
    PLOT_VERTICAL_BAR,      // histogram bars
    PLOT_STEP,              // histogram outline
};
enum PointStyle : int {
    POINT_NONE = 0, POINT_DOT, POINT_CIRCLE, POINT_SQUARE, POINT_CROSS, POINT_DIAMOND,
};
enum Axis : int { AXIS_X = 0, AXIS_Y = 1 };
enum ScaleMode : int { SCALE_MANUAL = 0, SCALE_AUTO = 1 };
enum CursorMode : int { CURSOR_SNAP = 0, CURSOR_FREE = 1 };

// Plots copy their data. Returns a plot handle (> 0) or a negative UiError.
// y plots put sample i at x = i. A plot whose copies (the run time's and the
// front end's) cannot have their memory is left out with a message, the
// graph as it was: UI_ERR_OUT_OF_MEMORY.
int plotY(int panel, int ctrl, const float* y, int n, int style, int color);
int plotY(int panel, int ctrl, const double* y, int n, int style, int color);
int plotXY(int panel, int ctrl, const float* x, const float* y, int n, int style, int color);
int plotXY(int panel, int ctrl, const double* x, const double* y, int n, int style, int color);
int plotPoint(int panel, int ctrl, double x, double y, int pointStyle, int color);
int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color);
int plotText(int panel, int ctrl, double x, double y, const std::string& text, int color);
// plot -1 deletes every plot of the graph.
int deleteGraphPlot(int panel, int ctrl, int plot);
int getNumGraphPlots(int panel, int ctrl, int& count);
int setPlotAttribute(int panel, int ctrl, int plot, int attr, int value);  // ATTR_TEXT_COLOR = plot colour
// Read access to a plot's data (tests and snap-to-point cursors).
int getPlotData(int panel, int ctrl, int plot, std::vector<double>& x, std::vector<double>& y);

int setAxisScalingMode(int panel, int ctrl, int axis, int mode, double min, double max);
int getAxisScalingMode(int panel, int ctrl, int axis, int& mode, double& min, double& max);
// Current visible range (after autoscaling).
int getAxisRange(int panel, int ctrl, int axis, double& min, double& max);

// Cursors 1..numCursors (declared in the resource file, at most 9 — the
// analysis graph uses 9; every other graph up to 4).
int setGraphCursor(int panel, int ctrl, int cursor, double x, double y);
int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y);
int setCursorAttribute(int panel, int ctrl, int cursor, int attr, int value);   // ATTR_CURSOR_MODE / _COLOR / _STYLE / ATTR_VISIBLE
int getCursorAttribute(int panel, int ctrl, int cursor, int attr, int& value);
enum CursorAttr : int { ATTR_CURSOR_MODE = 600, ATTR_CURSOR_COLOR, ATTR_CURSOR_ENABLED, ATTR_CURSOR_STYLE };
// A cursor is drawn as a crosshair, or as a vertical line when it marks an x
// position only (its y has no meaning on the graph).
enum CursorStyle : int { CURSOR_CROSSHAIR = 0, CURSOR_VERTICAL = 1 };

// ---------------------------------------------------------------- canvas
struct Rect { int top; int left; int height; int width; };
int canvasDrawLine(int panel, int ctrl, int x1, int y1, int x2, int y2);
int canvasDrawRect(int panel, int ctrl, Rect rect, bool filled);
int canvasClear(int panel, int ctrl, Rect rect);          // rect.width/height < 0: whole canvas
int canvasSetPenPosition(int panel, int ctrl, int x, int y);
int canvasGetPenPosition(int panel, int ctrl, int& x, int& y);

// ---------------------------------------------------------------- mouse
// Mouse position relative to the control's top-left, left/right button states.
int getRelativeMouseState(int panel, int ctrl, int& x, int& y, int& leftDown, int& rightDown);
enum MouseCursor : int { CURSOR_ARROW = 0, CURSOR_HSIZE, CURSOR_VSIZE, CURSOR_CROSS, CURSOR_HOURGLASS };
int setMouseCursor(int shape);

// ---------------------------------------------------------------- menus
// Menu bars are declared in the resource file with their panel and loaded
// with it; ids come from the generated header.
int getPanelMenuBar(int panel);
int setMenuBarAttribute(int menuBar, int item, int attr, int value);  // ATTR_DIMMED, ATTR_CHECKED
int getMenuBarAttribute(int menuBar, int item, int attr, int& value);

// ---------------------------------------------------------------- popups
// Every popup goes through the installed front end; the headless front end
// answers from its script and records it (ui_test.h).
int messagePopup(const std::string& title, const std::string& text);
// While one lives, a message popup with the title and text of one already
// shown since the outermost such scope began is not shown again: work that
// meets the same fault at every step (a fit at every trial) says it once.
// Scopes nest; confirm popups are never held back.
class MessagesOnce {
public:
    MessagesOnce();
    ~MessagesOnce();
    MessagesOnce(const MessagesOnce&) = delete;
    MessagesOnce& operator=(const MessagesOnce&) = delete;
};
// Memory that ran out. A block kept aside from start-up (keepMemoryReserve,
// called when the run time starts) is let go of while the message that says
// so is shown: an exhausted heap would refuse that message its window and
// its text too. memoryMessage never throws: the text is made (by `text`, a
// callable, or prepared beforehand) only once the reserve is let go of; a
// message that still cannot be shown is written to standard error, and the
// program goes on. The reserve is taken again after the message, where the
// heap gives it back.
void keepMemoryReserve() noexcept;
void letGoOfMemoryReserve() noexcept;
bool memoryReserveHeld() noexcept;
void memoryMessage(const char* title, const std::string& prepared) noexcept;
void memoryMessageLost(const char* title) noexcept;
template <class Text>
void memoryMessage(const char* title, Text&& text) noexcept {
    letGoOfMemoryReserve();
    try {
        const std::string made = text();
        memoryMessage(title, made);
    } catch (...) {
        memoryMessageLost(title);
        keepMemoryReserve();
    }
}
// 1 = yes, 0 = no.
int confirmPopup(const std::string& title, const std::string& text);
// The same for a question whose yes loses something: Enter answers no.
int confirmPopupDefaultNo(const std::string& title, const std::string& text);
// 0 = cancelled, 1 = OK; `response` receives at most maxLength characters.
int promptPopup(const std::string& title, const std::string& text, std::string& response,
                int maxLength);
// FILE_SAVE: a file the program writes anew, replacing one of that name;
// FILE_APPEND: a file the program adds to (results, logs, autosave), whose
// caller asks itself about a file that is there.
enum FileSelectMode : int { FILE_OPEN = 0, FILE_SAVE = 1, FILE_APPEND = 2 };
enum FileSelectResult : int { FILE_CANCELLED = 0, FILE_EXISTING = 1, FILE_NEW = 2 };
// defaultSpec: default name or pattern ("*.mod"); typeList: patterns separated
// by ';' offered as filters. Returns FileSelectResult; `path` gets the choice.
// The extension of the first pattern (fileDialogExtension) names the kind of
// file: with an empty defaultDirectory the dialog starts in the folder where
// a file of that kind was last chosen (kept across starts; the current
// folder before the first choice), and a new name saved without an extension
// gets the kind's extension.
// A save (FILE_SAVE or FILE_APPEND) never takes a protected file (see
// setProtectedFileTest in fileio/safe_write.h): it says why and the dialog opens again, in the
// user's folder. A FILE_SAVE onto a file that is there asks first
// (replaceQuestion, with no as the default answer: Enter keeps the file);
// no opens the dialog again on the name chosen.
int fileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                    const std::string& typeList, const std::string& title, int mode,
                    std::string& path);
// The question a save asks before it replaces `path`: "<name> already
// exists.\nDo you want to replace it?".
std::string replaceQuestion(const std::string& path);
// The extension, without its dot and in lower case, of the first "*.ext"
// pattern of defaultSpec ("*.asc;*.ATF" -> "asc"), or of typeList when
// defaultSpec is a file name; empty when the first pattern names no single
// extension ("*.*", "*").
std::string fileDialogExtension(const std::string& defaultSpec, const std::string& typeList);
// Several files at once (open only). Returns FILE_CANCELLED or FILE_EXISTING.
int multiFileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                         const std::string& typeList, const std::string& title,
                         std::vector<std::string>& paths);
// Opens the help file at a context number (0: its contents).
int showHelp(const std::string& helpFile, int context);

// ---------------------------------------------------------------- utilities
inline int makeColor(int red, int green, int blue) { return (red << 16) | (green << 8) | blue; }
constexpr int COLOR_BLACK = 0x000000, COLOR_WHITE = 0xFFFFFF, COLOR_RED = 0xFF0000,
              COLOR_GREEN = 0x00FF00, COLOR_BLUE = 0x0000FF, COLOR_DARK_BLUE = 0x000080,
              COLOR_DARK_RED = 0x800000, COLOR_DARK_GREEN = 0x008000, COLOR_GRAY = 0x808080,
              COLOR_LIGHT_GRAY = 0xC0C0C0, COLOR_YELLOW = 0xFFFF00, COLOR_TRANSPARENT = 0x1000000;

// ---------------------------------------------------------------- settings
// Settings kept from one start of the program to the next, by key ("" when
// never stored). They live in memory until keepSettingsAcrossStarts, which
// the program calls at start-up, hands them to the front end's store (Qt: an
// "Ionvale" settings file in the user's configuration folder).
std::string setting(const std::string& key);
void storeSetting(const std::string& key, const std::string& value);
void keepSettingsAcrossStarts();

// Directory of the running program's files (the resource files, config.mod,
// the help file): the program's own folder, or, for an installed program,
// the data folder of its prefix (programFilesDirectory). Also a full path of
// a file in it.
std::string programDirectory();
// The folder of the program's files for a program in `executableDirectory`:
// that folder when it holds "model.uir", else the installed data folder
// beside it ("../share/ionvale" from a bin folder) when that exists.
std::string programFilesDirectory(const std::string& executableDirectory);
std::string fullPathInProgramDirectory(const std::string& fileName);
// Overrides the program directory (tests).
void setProgramDirectory(const std::string& directory);

}  // namespace ivale::ui
