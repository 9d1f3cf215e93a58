// Internal state of the panel run time, shared by its parts and the front
// ends. Program code uses ui.h only.
//
// The run time owns every panel, control value and attribute, table cell,
// plot, cursor, canvas raster and menu state. A front end mirrors that state
// (it is told of each change through Frontend) and feeds user input back
// through the user* functions below, which coerce the input, store it and
// send the events.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/resource_parser.h"
#include "platform/ui/ui.h"

namespace ivale::ui::detail {

// A stored value. Integers (int, unsigned) in i, reals in d (a float value is
// kept as the float widened, so it reads back exactly), text in s.
struct Value {
    int type = TYPE_NONE;
    long long i = 0;
    double d = 0.0;
    std::string s;
};

struct ListItem {
    std::string label;
    Value value;
    bool checked = false;
};

struct CellFormat {
    int cellType = CELL_NUMERIC;
    int dataType = TYPE_DOUBLE;
    int precision = 2;
    int format = FORMAT_DECIMAL;   // how a number is written (FORMAT_...)
    int mode = CTRL_HOT;
    int textColor = COLOR_BLACK;
    int bgColor = COLOR_WHITE;
    int frameColor = -1;  // -1: the table's grid colour
    double min = -1.0e300;
    double max = 1.0e300;
};

struct TableCell {
    CellFormat fmt;
    Value value;
};

struct TableState {
    int numRows = 0;
    int numCols = 0;
    std::vector<std::vector<TableCell>> cells;   // [row-1][col-1]
    std::vector<std::string> rowLabels, colLabels;   // empty: shows the number
    std::vector<int> colWidths;
    CellFormat defaultFormat;                    // for inserted rows/columns
    std::vector<CellFormat> columnFormat;        // per column, for inserted rows
    int rowHeight = 20;
    int headerHeight = 20;
    int rowLabelWidth = 0;
    bool showRowLabels = false;
    bool showColLabels = true;
    int gridColor = COLOR_GRAY;
    Cell active{1, 1};
    int vScroll = 0;
    int hScroll = 0;
};

enum class PlotKind { Y, XY, Point, Line, Text };

struct Plot {
    int handle = 0;
    PlotKind kind = PlotKind::Y;
    int style = PLOT_THIN_LINE;
    int pointStyle = POINT_NONE;
    int color = COLOR_BLACK;
    bool isDouble = false;
    int n = 0;
    // The one copy of the data: float plots keep floats, double plots doubles.
    std::vector<float> xf, yf;
    std::vector<double> xd, yd;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // point, line and text positions
    std::string text;
    // Bounds of the data (computed while copying) and whether x ascends.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool hasBounds = false;
    bool xSorted = true;
    double x(int i) const;
    double y(int i) const;
};

struct AxisState {
    int mode = SCALE_AUTO;
    double min = 0.0, max = 10.0;   // manual range (data units)
    double gain = 1.0, offset = 0.0;
    int precision = 2;
    int log = 0;                    // logarithmic scale
    std::string name;
};

struct CursorState {
    double x = 0.0, y = 0.0;
    int mode = CURSOR_SNAP;
    int style = CURSOR_CROSSHAIR;   // crosshair, or a vertical line that marks x only
    int color = COLOR_YELLOW;
    bool enabled = true;   // the user can drag it
    bool visible = true;
    int plot = 0;      // plot the cursor snapped to (0 none)
    int index = -1;    // point index in that plot
};

// A range of values along one axis, empty until a value is added.
struct Span {
    bool any = false;
    double lo = 0, hi = 0;
    void add(double l, double h) {
        lo = any ? std::min(lo, l) : l;
        hi = any ? std::max(hi, h) : h;
        any = true;
    }
};

// What the plots of a graph span on each axis, the traces (y and xy plots)
// and the marks (points, lines) apart; text takes no room. Kept as plots
// come and go, so that autoscaling costs the same with one plot or
// thousands.
struct PlotExtent {
    bool current = true;   // false: a plot went, the spans are made again when next asked
    Span tracesX, tracesY, marksX, marksY;
};

struct GraphState {
    std::vector<std::unique_ptr<Plot>> plots;
    mutable PlotExtent extent;
    int nextPlot = 1;
    AxisState x, y;
    std::vector<CursorState> cursors;
    int activeCursor = 1;
    int graphColor = COLOR_LIGHT_GRAY;
    int plotColor = COLOR_BLACK;
    Plot* find(int handle);
};

struct CanvasState {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0xRRGGBB, row-major
    int penColor = COLOR_BLACK;
    int fillColor = COLOR_LIGHT_GRAY;
    int penWidth = 1;
    int bgColor = COLOR_WHITE;
    int penX = 0, penY = 0;
};

struct Control {
    int id = 0;
    int kind = 0;
    std::string name;
    std::string label;
    int top = 0, left = 0, width = 0, height = 0;
    bool dimmed = false, visible = true, bold = false;
    int mode = CTRL_NORMAL;
    int textColor = COLOR_BLACK, textBgColor = COLOR_WHITE, labelColor = COLOR_BLACK,
        frameColor = COLOR_GRAY;
    std::string help;
    // How the control follows a panel shown larger than its declared size:
    // bit 1 horizontally, bit 2 vertically. `stretch` grows it by the extra
    // width/height, `follow` moves it by that much.
    int stretch = 0, follow = 0;
    CtrlCallback callback = nullptr;
    std::string callbackName;
    void* callbackData = nullptr;

    // numeric, string, toggle, LED, label
    Value value;
    int dataType = TYPE_NONE;
    double min = 0, max = 0;
    int precision = 2;
    int format = FORMAT_DECIMAL;
    int maxLength = 0;     // string: 0 = unlimited
    int onColor = COLOR_GREEN, offColor = COLOR_GRAY;

    // text box: lines; the last line is open (no newline yet) when lastOpen.
    // A line put at either end (a fit's log puts one at the top at every
    // evaluation) moves none of the others.
    std::deque<std::string> lines;
    bool lastOpen = false;

    // ring, list box
    std::vector<ListItem> items;
    int index = -1;
    bool checkmarks = false;

    // timer
    double interval = 1.0;
    bool enabled = true;

    std::unique_ptr<TableState> table;
    std::unique_ptr<GraphState> graph;
    std::unique_ptr<CanvasState> canvas;

    void* frontendData = nullptr;   // the front end's widget
};

struct MenuItemState {
    int id = 0;
    std::string name, label, key;
    bool isMenu = false;
    bool separator = false;
    bool checked = false, dimmed = false;
    MenuCallback callback = nullptr;
    std::string callbackName;
    void* callbackData = nullptr;
};

struct MenuBar {
    int handle = 0;
    int panel = 0;
    std::string name;
    // Menus in order, each followed by its items (separators included).
    std::vector<MenuItemState> entries;
    MenuItemState* find(int id);
};

struct Panel {
    int handle = 0;
    int resourceId = 0;
    std::string file;
    std::string name;
    int parent = 0;
    std::string title;
    int top = 30, left = 30, width = 400, height = 300;
    bool visible = false;
    bool dimmed = false;
    int zoom = WINDOW_NORMAL;
    bool modal = false;   // shown, it takes all input until hidden
    int closeCtrl = 0;    // the control whose commit closing the window sends, 0 none
    int backColor = COLOR_LIGHT_GRAY;
    CtrlCallback callback = nullptr;
    std::string callbackName;
    void* callbackData = nullptr;
    std::vector<std::unique_ptr<Control>> controls;   // in file order
    std::unordered_map<int, Control*> byId;
    int activeCtrl = 0;
    int menuBar = 0;
    bool popup = false;
    unsigned long raised = 0;   // order in which panels were shown or activated
    void* frontendData = nullptr;
    Control* find(int id) const;
};

// What changed, for the front end.
enum class Change {
    // panels
    PanelVisible, PanelAttr, PanelZoom, PanelPopup,
    // controls
    Value, Attr, Geometry, ActiveCtrl,
    TextReset, TextInsert, TextReplace, TextDelete,          // a = line index
    Items, ListIndex, ListCheck,                              // a = item index
    TableStructure, TableCells, TableLabels, TableScroll, TableActive,  // cells: a,b,c,d = range
    PlotAdded, PlotRemoved, PlotAttr, Axes, Cursor,           // a = plot or cursor
    Canvas, Timer,
};

// A front end: windows and widgets (Qt) or none (headless).
class Frontend {
public:
    virtual ~Frontend() = default;
    virtual bool start(int argc, char** argv) = 0;
    // The command-line arguments after the program name that are left for
    // the program once start() took the front end's own; asked before
    // start(), what start() will leave.
    virtual std::vector<std::string> programArguments(int argc, char** argv) {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc && argv && argv[i]; ++i) arguments.emplace_back(argv[i]);
        return arguments;
    }
    // Runs the event loop until quit(); nested calls run nested loops.
    virtual int run() = 0;
    virtual void quit(int code) = 0;
    virtual void processEvents() = 0;
    virtual void processDraw() = 0;
    // The outermost busy level ended (long work is over).
    virtual void busyEnded() {}

    virtual void panelCreated(Panel&) {}
    virtual void panelDestroyed(Panel&) {}
    virtual void panelChanged(Panel&, Change) {}
    virtual void controlChanged(Panel&, Control&, Change, int /*a*/ = 0, int /*b*/ = 0,
                                int /*c*/ = 0, int /*d*/ = 0) {}
    virtual void menuChanged(MenuBar&, int /*item*/) {}

    virtual void messagePopup(const std::string& title, const std::string& text) = 0;
    virtual int confirmPopup(const std::string& title, const std::string& text) = 0;
    // A question whose yes loses something (a file replaced): its default
    // button, the one Enter presses, answers no. A front end without
    // default buttons asks it as any other.
    virtual int confirmPopupDefaultNo(const std::string& title, const std::string& text) {
        return confirmPopup(title, text);
    }
    virtual int promptPopup(const std::string& title, const std::string& text,
                            std::string& response, int maxLength) = 0;
    virtual int fileSelectPopup(const std::string& directory, const std::string& spec,
                                const std::string& typeList, const std::string& title, int mode,
                                std::string& path) = 0;
    virtual int multiFileSelectPopup(const std::string& directory, const std::string& spec,
                                     const std::string& typeList, const std::string& title,
                                     std::vector<std::string>& paths) = 0;
    // A request to open the help file at a context (before it is read).
    virtual void helpRequested(const std::string& /*path*/, int /*context*/) {}
    // Shows a help text (the run time reads the help file).
    virtual void helpPopup(const std::string& title, const std::string& text) {
        messagePopup(title, text);
    }

    // Mouse position in panel pixels and button states; false when unknown.
    virtual bool mouseState(Panel&, int& x, int& y, bool& left, bool& right) = 0;
    virtual void setMouseCursor(int) {}
    // Prints the panel as shown (showDialog: ask first); 0 or UI_ERR_PRINT.
    // A print to a PDF file proposes `pdfFile`; `pdfPrinted` gets the PDF
    // file printed to, if any.
    virtual int printPanel(Panel&, int /*showDialog*/, const std::string& /*pdfFile*/,
                           std::string& /*pdfPrinted*/) {
        return 0;
    }

    // The store of settings kept across starts (Qt: the user's configuration
    // folder). The headless front end has none: reads find nothing, writes
    // are dropped.
    virtual bool storedSetting(const std::string& /*key*/, std::string& /*value*/) { return false; }
    virtual void storeSetting(const std::string& /*key*/, const std::string& /*value*/) {}
};

// The folder a dialog for files of `extension` ("" for any kind) starts in
// when its caller names none: where such a file was last chosen, while it
// is there; "" (the current folder) before. keepFolderOf remembers the
// folder of `chosen` for the kind.
std::string keptFolder(const std::string& extension);
void keepFolderOf(const std::string& extension, const std::string& chosen);

// ---------------------------------------------------------------- access
Frontend* frontend();                 // never null once started (headless by default)
void installFrontend(std::unique_ptr<Frontend> fe);   // before initRunTime
Panel* findPanel(int handle);
// Looks up panel and control; returns 0 or a negative UiError.
int lookup(int panel, int ctrl, Panel*& p, Control*& c);
int lookupKind(int panel, int ctrl, int kind, Panel*& p, Control*& c);
// The same as one value, for `auto [r, p, c] = lookup(panel, ctrl);
// if (r < 0) return r;`: r is 0 with p and c set, or a negative UiError.
struct Found {
    int err = UI_OK;
    Panel* p = nullptr;
    Control* c = nullptr;
};
Found lookup(int panel, int ctrl);
Found lookupKind(int panel, int ctrl, int kind);
std::map<int, std::unique_ptr<Panel>>& panels();
MenuBar* findMenuBar(int handle);
void notify(Panel& p, Control& c, Change what, int a = 0, int b = 0, int cc = 0, int d = 0);
void notifyPanel(Panel& p, Change what);

// Whether user input may reach the control while long work runs: always when
// no work runs; during work only the work's stop control and the controls of
// a popup panel the work installed itself (the innermost one).
bool liveWhileBusy(const Panel& p, const Control& c);
bool panelLiveWhileBusy(const Panel& p);
// The stop control of the running work; false when none runs or it has none.
bool busyStopControl(int& panel, int& ctrl);
// Calls a control's callback (0 when it has none). Exceptions stop here.
// While busy, events other than timer ticks reach only live controls, and
// panel events and menus none.
int dispatchEvent(Panel& p, Control& c, int event, int data1 = 0, int data2 = 0);
int dispatchPanelEvent(Panel& p, int event, int data1 = 0, int data2 = 0);
int dispatchMenu(MenuBar& bar, int item);

// ---------------------------------------------------------------- values
// Converts a value to the control's data type (programmatic sets).
Value makeInt(int type, long long v);
Value makeReal(int type, double v);
double numericOf(const Value& v);
// Coerces a user entry into [min, max] of a numeric control or cell.
double coerce(double v, double min, double max, int dataType);
// The value of a user entry as a numeric control or cell of the range and
// data type takes it, telling the user (a "! Warning") when it is not the
// value typed: one outside the range, a fraction where whole numbers go, a
// number too small for the box to hold.
// `written` is the number as the user wrote it, where it differs from
// `typed` (a float box reads text in single precision).
Value takeTyped(double typed, double min, double max, int dataType, int format, int precision);
Value takeTyped(double typed, double written, double min, double max, int dataType, int format, int precision);
// Text of a number as a control shows it (a value that is not zero never
// as zero: in scientific notation where the decimals would show none of it).
std::string formatNumber(double v, int dataType, int format, int precision);
// Reads the whole text as a number of dataType; false when it is not one.
bool parseNumber(const std::string& text, int dataType, double& out);
// Why text typed into a number box of dataType is no number it takes ("0,5",
// "2.5x", "1e999"), as a message naming the text; empty when it is one, or
// when the text is blank (the box keeps its value, as when it was left).
std::string whyNotANumber(const std::string& text, int dataType);
// Tells the user why typed text was not taken (whyNotANumber) and which
// value stays; nothing for blank text.
void tellNotANumber(const std::string& text, int dataType, double kept, int format, int precision);

// Elements put into a vector in two steps, so that a control is never left
// half changed: first room is made (the elements made aside and, when the
// vector's capacity is short, a larger one reserved, twice the old at the
// least: memory running out there leaves the vector as it was), then they
// are moved in within that capacity, which allocates nothing and never
// throws. A change of several vectors makes room in each first. A change
// costs what it adds and the elements it moves up (none at the end).
template <class T>
class Grown {
public:
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);
    // `count` copies of `value`, or the elements of `added`, for `v`.
    Grown(std::vector<T>& v, std::size_t count, const T& value) : added_(count, value) { room(v); }
    Grown(std::vector<T>& v, std::vector<T> added) : added_(std::move(added)) { room(v); }
    // `v` with them at `at` (its end at the most); `v` is the vector room
    // was made in, changed since by nothing but other elements in place.
    void takeInto(std::vector<T>& v, std::size_t at) noexcept {
        at = std::min(at, v.size());
        v.insert(v.begin() + std::ptrdiff_t(at), std::make_move_iterator(added_.begin()),
                 std::make_move_iterator(added_.end()));
    }

private:
    void room(std::vector<T>& v) {
        const std::size_t need = v.size() + added_.size();
        if (need > v.capacity()) v.reserve(std::max(need, std::min(2 * v.capacity(), v.max_size())));
    }
    std::vector<T> added_;
};

// Text box contents. Putting lines in (at either end or between), appending
// or replacing them changes them whole or, when memory runs out, not at all;
// lines put at either end cost what they add, however long the box.
std::string textBoxText(const Control& c);
void textBoxAppend(Control& c, const std::string& text);
void textBoxReplace(Control& c, const std::string& text);

// ---------------------------------------------------------------- user input
// Used by the front ends (and the headless test interface). Each coerces,
// stores, notifies the front end and sends EVENT_VAL_CHANGED then (for hot
// controls) EVENT_COMMIT. They refuse input to dimmed or indicator controls.
// Whether the user may operate the control (neither it nor its panel dimmed,
// not an indicator).
bool userMayOperate(const Panel& p, const Control& c);
// EVENT_VAL_CHANGED, then EVENT_COMMIT for a hot control, with d1, d2.
void sendUserEvents(Panel& p, Control& c, int d1 = 0, int d2 = 0);
int userSetNumeric(int panel, int ctrl, double typed);
int userSetText(int panel, int ctrl, const std::string& text);
int userSetListIndex(int panel, int ctrl, int index);
int userCheckListItem(int panel, int ctrl, int index, bool checked);
int userSetTableCell(int panel, int ctrl, int row, int column, double typed);
int userSetTableCellText(int panel, int ctrl, int row, int column, const std::string& text);
// Moves a graph cursor as a drag does (snapping in snap mode); `released`
// sends EVENT_COMMIT, otherwise EVENT_VAL_CHANGED.
int userMoveCursor(int panel, int ctrl, int cursor, double x, double y, bool released);
// A click on a table cell (EVENT_LEFT_CLICK, EVENT_LEFT_DOUBLE_CLICK,
// EVENT_RIGHT_CLICK): makes it the active cell and sends the event with
// row and column.
int userClickTableCell(int panel, int ctrl, int row, int column, int event);
// The user scrolled a table (pixels).
void tableScrolledByUser(Control& c, int vScroll, int hScroll);
// Snaps (x, y) to the nearest plot point; false when the graph has no points.
bool snapToPlot(const GraphState& g, double& x, double& y, int* plot = nullptr, int* index = nullptr);
// Visible range of an axis: the manual range, or autoscaled from the plots
// (x spans the data, y the data with a margin of 5 % of its span each side).
void axisRange(const GraphState& g, int axis, double& min, double& max);
// A plot of `points` whose copy (the run time's or a front end's) could not
// have its memory: one message says it is left out; UI_ERR_OUT_OF_MEMORY.
int plotLeftOut(int points);

// Menu bars (menus.cpp): created with their panel.
int createMenuBar(const res::MenuBarDecl& decl, int panel);
void destroyMenuBar(int handle);
void resetMenuBars();

std::unique_ptr<Frontend> makeHeadlessFrontend();

// Panels installed as modal popups, innermost last.
const std::vector<int>& activePopups();
void forgetPopups();
void setUnknownCallbacksAllowedImpl(bool allow);

void resetRunTime();   // forgets panels (tests)
bool unknownCallbacksAllowed();

}  // namespace ivale::ui::detail
