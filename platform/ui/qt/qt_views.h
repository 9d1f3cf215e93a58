// Internal classes of the Qt front end: a view per panel and per control.
// Views mirror the run-time state (runtime.h) into widgets; widgets send user
// input back through the run time's user* functions by panel handle and
// control id, so a widget never outlives the state it points at.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/runtime.h"

class QLabel;
class QMainWindow;
class QScrollArea;
class QMenuBar;
class QAction;
class QApplication;

namespace ivale::ui::qt {

using detail::Change;
using detail::Control;
using detail::Panel;

// 0xRRGGBB (or the transparent colour) to a QColor.
QColor toQColor(int color);
bool isTransparent(int color);
// Sets `role` of `palette` (the palette of widget `w`) to `color` while the
// widget is live; dimmed, halfway between that colour and the background
// it is drawn on, so that a dimmed control's text looks dimmed and stays
// readable.
void setLiveColor(QPalette& palette, const QWidget* w, QPalette::ColorRole role, const QColor& color);
// The smallest text size the panels use (points): one point below the
// application's font, and no more than the platform's smallest readable
// font asks.
double smallFontPoints();
// "__Run" -> "&Run" (accelerator) or "Run" (plain).
QString accelText(const std::string& label);
QString plainText(const std::string& label);

// Sends a click or right click to the control's callback (panel-relative
// coordinates in the event data, as the run time's convention has it).
void sendClick(int panel, int ctrl, int event, int d1, int d2);
// Installs the filter that turns mouse presses on `w` into events.
void installClickFilter(QWidget* w, int panel, int ctrl);

class ControlView {
public:
    ControlView(const Panel& p, const Control& c) : panel_(p.handle), ctrl_(c.id) {}
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    // The control's widget (null for timers).
    virtual QWidget* widget() const = 0;
    // Brings the widget in line with the control after `what` changed.
    virtual void sync(Control& c, Change what, int a, int b, int cc, int d) = 0;
    // Views that show changes later (below): whether the view shows a
    // change of kind `what` later while long work runs, what it notes of
    // such a change (its line index, say), and bringing the widget wholly
    // in line with its control and showing it (a graph drawn). A change
    // that sync shows at once finds the view caught up first.
    virtual bool showsLater(Change /*what*/) const { return false; }
    virtual void changedMeanwhile(const Control& /*c*/, Change /*what*/, int /*a*/) {}
    virtual void showNow(Control& /*c*/) {}
    // Geometry, visibility, enabled state, tooltip and caption.
    void syncCommon(const Control& c);
    // Where the control sits: its own geometry, moved or stretched by the
    // room its panel is shown with beyond its declared size.
    QRect placed(const Control& c) const;
    void place(const Control& c);
    // Caption shown above the control (kinds that show no text themselves).
    void makeCaption(const Control& c, QWidget* parent);

    int panel() const { return panel_; }
    int ctrl() const { return ctrl_; }
    // In the list of views waiting to show their changes (qt_pacing.cpp).
    bool waitsToShow = false;

protected:
    int panel_, ctrl_;
    QPointer<QLabel> caption_;
};

std::unique_ptr<ControlView> makeSimpleView(Panel& p, Control& c, QWidget* parent);
std::unique_ptr<ControlView> makeTableView(Panel& p, Control& c, QWidget* parent);
std::unique_ptr<ControlView> makeGraphView(Panel& p, Control& c, QWidget* parent);
std::unique_ptr<ControlView> makeCanvasView(Panel& p, Control& c, QWidget* parent);

class PanelView {
public:
    // The main panel has no parent window; every other panel is a window
    // of its own over `parentWindow`.
    PanelView(Panel& p, QWidget* parentWindow);
    ~PanelView();
    PanelView(const PanelView&) = delete;
    PanelView& operator=(const PanelView&) = delete;

    void sync(Panel& p, Change what);
    void syncMenu(detail::MenuBar& bar, int item);
    // The window shown for the panel, and the area its controls sit in.
    QWidget* frame() const { return frame_; }
    QWidget* content() const { return content_; }
    std::vector<std::unique_ptr<ControlView>>& controls() { return controls_; }
    // Room beyond the panel's declared size, and placing the controls that
    // use it after the area changed size.
    QSize extra() const { return extra_; }
    void placeControls(Panel& p);
    // The window's place, size and maximised state, kept across starts
    // under the panel's name (while it is shown).
    void rememberGeometry();

private:
    int handle_;
    bool main_;
    std::string name_;
    bool placed_ = false;
    // Puts the window where it was at the end of the last run; false when
    // that is not known.
    bool restoreGeometry();
    QSize extra_{0, 0};
    QPointer<QWidget> frame_;     // the panel's window
    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> content_;
    std::vector<std::unique_ptr<ControlView>> controls_;
    std::vector<std::pair<int, QPointer<QAction>>> actions_;   // menu item id -> action
    void buildMenuBar(Panel& p, QMainWindow* w);
    void fitWindow(Panel& p);
};

// Sizes a window to show `wanted` (its client area) within the screen's
// available area, with room for scroll bars where it cannot, and places it
// with its client area near `topLeft`, wholly on the screen.
void fitWindowToScreen(QWidget* window, QSize wanted, QPoint topLeft);

// The one style sheet of the application (set once at start-up: a sheet per
// widget costs a parse per widget). Narrow number boxes, the cells of the
// rate table, carry the property kNarrowProperty and get a thin frame and no
// padding.
inline constexpr const char* kNarrowProperty = "narrow";
inline constexpr const char* kStyleSheet = "QLineEdit[narrow=\"true\"] { border: 1px solid #808080; padding: 0px; }";

// Views that show changes later (qt_pacing.cpp). Long work changes numbers,
// text boxes and graphs faster than a screen shows them, and showing every
// change would cost more than the work itself (a fit writes a line and
// draws a trial many times a second). While it runs, a change to a view
// that can catch up is noted and the view waits; every waiting view is then
// brought in line with its control (graphs drawn) together, at most every
// kShowGapMs and never for more than a small share of the work's time:
// after a showing that took d, the next one waits kShowShare x d at least.
// The screen moves several times a second, Stop is seen as often as
// before, and the work goes on at about its own speed whatever the views
// hold. Outside long work a view shows a change at once; a graph is drawn
// at the next turn of the event loop, once for all the changes made before
// it. A redraw asked for (processDrawEvents) shows what waits at once, the
// end of the work at the next turn of the event loop.
inline constexpr qint64 kShowGapMs = 100;
inline constexpr qint64 kShowShare = 8;
void showLater(ControlView& v);
void forgetWaitingView(const ControlView& v);
void showWaitingViews();
void showWaitingViewsSoon();
// A view with changes it shows only once the long work has ended.
void showWhenWorkEnds(ControlView& v);

// Lets user input through only where it is live while long work runs
// (qt_busy.cpp).
void installBusyFilter(QApplication& app);

// Views of a panel / control, or null.
PanelView* viewOf(const Panel& p);
ControlView* viewOf(const Control& c);
// The panel's view, made now (with its parents') from the run-time state
// when the panel has none yet; null when Qt is not running.
PanelView* ensurePanelView(Panel& p);

}  // namespace ivale::ui::qt
