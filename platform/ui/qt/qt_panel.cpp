// Panel views: top-level panels are main windows (with their menu bar),
// child panels frames inside their parent's window. Also the helpers every
// control view shares.
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include "platform/ui/control_attrs.h"
#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {

// ------------------------------------------------------------ helpers
bool isTransparent(int color) { return (color & 0x1000000) != 0; }

QColor toQColor(int color) {
    if (isTransparent(color)) return QColor(0, 0, 0, 0);
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

void setLiveColor(QPalette& palette, const QWidget*, QPalette::ColorRole role, const QColor& color) {
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, role, color);
    // Dimmed: halfway between the text's colour and what it is drawn on, so
    // that it reads as dimmed and can still be read on any panel colour (the
    // desktop's disabled colour is close to the grey of a panel).
    const QPalette::ColorRole backRole = role == QPalette::Text         ? QPalette::Base
                                         : role == QPalette::ButtonText ? QPalette::Button
                                                                        : QPalette::Window;
    const QColor back = palette.color(QPalette::Active, backRole);
    palette.setColor(QPalette::Disabled, role,
                     QColor((color.red() + back.red()) / 2, (color.green() + back.green()) / 2,
                            (color.blue() + back.blue()) / 2));
}

double smallFontPoints() {
    const double general = QApplication::font().pointSizeF();
    // The system's smallest readable size is asked once: every number box
    // asks on every change, and each question goes to the font configuration.
    static const double readable = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    return readable > 0 ? std::min(readable, general - 1.0) : general - 1.0;
}

QString accelText(const std::string& label) {
    QString s = QString::fromStdString(label);
    s.replace("&", "&&");
    s.replace("__", "&");
    return s;
}

QString plainText(const std::string& label) {
    QString s = QString::fromStdString(label);
    s.replace("__", "");
    return s;
}

void sendClick(int panel, int ctrl, int event, int d1, int d2) {
    detail::Panel* p;
    detail::Control* c;
    if (detail::lookup(panel, ctrl, p, c) != UI_OK) return;
    if (c->dimmed || p->dimmed) return;
    detail::dispatchEvent(*p, *c, event, d1, d2);
}

namespace {

// Mouse presses on a control's widget become the run time's click events,
// with the panel-relative position (y, x) as event data.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* w, int panel, int ctrl) : QObject(w), widget_(w), panel_(panel), ctrl_(ctrl) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::MouseButtonPress && ev->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* me = static_cast<QMouseEvent*>(ev);
        QPoint pt = me->position().toPoint();
        if (auto* w = qobject_cast<QWidget*>(obj); w && w != widget_) pt = w->mapTo(widget_, pt);
        pt += widget_->pos();
        if (me->button() == Qt::RightButton && ev->type() == QEvent::MouseButtonPress) {
            sendClick(panel_, ctrl_, EVENT_RIGHT_CLICK, pt.y(), pt.x());
            return true;
        }
        if (me->button() == Qt::LeftButton)
            sendClick(panel_, ctrl_,
                      ev->type() == QEvent::MouseButtonDblClick ? EVENT_LEFT_DOUBLE_CLICK : EVENT_LEFT_CLICK,
                      pt.y(), pt.x());
        return false;
    }

private:
    QWidget* widget_;
    int panel_, ctrl_;
};

class PanelWindow : public QMainWindow {
public:
    PanelWindow(int handle, QWidget* parent) : QMainWindow(parent, parent ? Qt::Window : Qt::WindowFlags()),
                                               handle_(handle) {}

protected:
    void closeEvent(QCloseEvent* ev) override {
        // Closing is the program's decision: the panel callback gets EVENT_CLOSE.
        ev->ignore();
        if (Panel* p = detail::findPanel(handle_)) detail::dispatchPanelEvent(*p, EVENT_CLOSE);
    }

private:
    int handle_;
};

// Places the controls again when the panel's area changes size.
class ResizeFilter : public QObject {
public:
    ResizeFilter(QObject* parent, int handle) : QObject(parent), handle_(handle) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::Resize)
            if (Panel* p = detail::findPanel(handle_); p && viewOf(*p)) viewOf(*p)->placeControls(*p);
        return false;
    }

private:
    int handle_;
};

// Title bar and borders a desktop puts around a window: the frame's own
// once it has been shown, otherwise at least what window managers commonly
// draw, so that a window placed before it is shown still fits.
QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
               frame.bottom() - inner.bottom());
    const QMargins least(4, 32, 4, 4);
    return QMargins(std::max(m.left(), least.left()), std::max(m.top(), least.top()),
                    std::max(m.right(), least.right()), std::max(m.bottom(), least.bottom()));
}

}  // namespace

// The window size that shows `wanted` (the panel's area) where the screen
// has room, and the part that fits with scroll bars where it has not.
void fitWindowToScreen(QWidget* window, QSize wanted, QPoint topLeft) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QMargins m = frameMargins(window);
    const QSize room(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize size = wanted;
    // a scroll bar in one direction takes room from the other
    if (size.width() > room.width()) size.rheight() += bar;
    if (size.height() > room.height()) size.rwidth() += bar;
    size = size.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    const int x = std::max(avail.left() + m.left(),
                           std::min(topLeft.x(), avail.right() + 1 - m.right() - size.width()));
    const int y = std::max(avail.top() + m.top(),
                           std::min(topLeft.y(), avail.bottom() + 1 - m.bottom() - size.height()));
    window->move(x - m.left(), y - m.top());   // a window's position is its frame's
}

void installClickFilter(QWidget* w, int panel, int ctrl) {
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->installEventFilter(new ClickFilter(w, panel, ctrl));
}

ControlView::~ControlView() { forgetWaitingView(*this); }

void ControlView::makeCaption(const Control& c, QWidget* parent) {
    caption_ = new QLabel(parent);
    caption_->setText(plainText(c.label));
}

QRect ControlView::placed(const Control& c) const {
    QSize extra;
    if (Panel* p = detail::findPanel(panel_); p && viewOf(*p)) extra = viewOf(*p)->extra();
    const int dx = extra.width(), dy = extra.height();
    return QRect(c.left + (c.follow & 1 ? dx : 0), c.top + (c.follow & 2 ? dy : 0),
                 c.width + (c.stretch & 1 ? dx : 0), c.height + (c.stretch & 2 ? dy : 0));
}

void ControlView::place(const Control& c) {
    QWidget* w = widget();
    if (!w) return;
    const QRect r = placed(c);
    w->setGeometry(r);

    if (caption_) caption_->move(r.left(), r.top() - caption_->height());
}

void ControlView::syncCommon(const Control& c) {
    QWidget* w = widget();
    if (!w) return;
    w->setObjectName(QString::fromStdString(c.name));
    w->setVisible(c.visible);
    w->setEnabled(!c.dimmed);
    // The control's caption label dims with it; only its state changes,
    // not its place.
    if (Panel* p = detail::findPanel(panel_); p && c.kind != KIND_LABEL)
        if (Control* caption = detail::captionOf(*p, c))
            if (ControlView* v = viewOf(*caption); v && v->widget()) v->widget()->setEnabled(!caption->dimmed);
    w->setToolTip(QString::fromStdString(c.help));
    if (caption_) {
        caption_->setObjectName(QString::fromStdString(c.name + ".caption"));
        caption_->setText(plainText(c.label));
        // Dimmed with its control (a sibling, not a child, of the control's widget).
        caption_->setEnabled(!c.dimmed);
        QPalette pal = caption_->palette();
        setLiveColor(pal, caption_, QPalette::WindowText, toQColor(c.labelColor));
        caption_->setPalette(pal);
        QFont f = caption_->font();
        f.setBold(c.bold);
        caption_->setFont(f);
        caption_->adjustSize();
        caption_->setVisible(c.visible && !c.label.empty());
    }
    place(c);
}

// ------------------------------------------------------------ panels
// Every panel is a window of its own: the main panel with its menu bar, the
// others over it (they stay above the main window and can be moved beside
// it). The panel's area sits in a scroll area: a window smaller than the
// panel scrolls, a larger one gives the extra room to the controls that
// stretch or follow.
PanelView::PanelView(Panel& p, QWidget* parentWindow)
    : handle_(p.handle), main_(parentWindow == nullptr), name_(p.name) {
    auto* w = new PanelWindow(p.handle, parentWindow);
    frame_ = w;
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    content_ = new QWidget;
    scroll_->setWidget(content_);
    w->setCentralWidget(scroll_);
    if (p.menuBar) buildMenuBar(p, w);
    content_->installEventFilter(new ResizeFilter(content_, p.handle));
    frame_->hide();
    for (auto& c : p.controls) {
        std::unique_ptr<ControlView> v;
        switch (c->kind) {
            case KIND_TABLE: v = makeTableView(p, *c, content_); break;
            case KIND_GRAPH: v = makeGraphView(p, *c, content_); break;
            case KIND_CANVAS: v = makeCanvasView(p, *c, content_); break;
            default: v = makeSimpleView(p, *c, content_); break;
        }
        c->frontendData = v.get();
        controls_.push_back(std::move(v));
    }
    sync(p, Change::PanelAttr);
}

PanelView::~PanelView() {
    controls_.clear();
    // Later: the widgets may be inside one of their own event handlers.
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
}

void PanelView::placeControls(Panel& p) {
    if (!content_) return;
    const QSize extra = QSize(content_->width() - p.width, content_->height() - p.height).expandedTo(QSize(0, 0));
    if (extra == extra_) return;
    extra_ = extra;
    for (auto& c : p.controls)
        if (c->stretch || c->follow)
            if (ControlView* v = viewOf(*c)) v->place(*c);
}

// Size and place of a window about to be shown: the main window where the
// panel says, the others over the main window at the panel's offset; both
// no larger than the screen.
void PanelView::fitWindow(Panel& p) {
    QPoint topLeft(p.left, p.top);
    if (!main_) {
        if (QWidget* owner = frame_->parentWidget()) topLeft += owner->geometry().topLeft();
    }
    fitWindowToScreen(frame_, QSize(p.width, p.height), topLeft);
}

namespace {

std::string geometryKey(const std::string& panelName) { return "window/" + panelName; }

}  // namespace

void PanelView::rememberGeometry() {
    if (!frame_ || !placed_ || !frame_->isVisible()) return;
    storeSetting(geometryKey(name_), frame_->saveGeometry().toBase64().toStdString());
}

bool PanelView::restoreGeometry() {
    const std::string saved = setting(geometryKey(name_));
    return !saved.empty() && frame_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
}

void PanelView::sync(Panel& p, Change what) {
    if (!frame_) return;
    switch (what) {
        case Change::PanelAttr: {
            QPalette pal = content_->palette();
            pal.setColor(QPalette::Window, toQColor(p.backColor));
            content_->setPalette(pal);
            content_->setAutoFillBackground(true);
            content_->setEnabled(!p.dimmed);
            frame_->setWindowTitle(QString::fromStdString(p.title));
            content_->setMinimumSize(p.width, p.height);
            // The window may be made smaller than the panel (it scrolls), down
            // to a size that still shows a useful part of it.
            frame_->setMinimumSize(QSize(p.width, p.height).boundedTo(main_ ? QSize(640, 400) : QSize(320, 200)));
            placeControls(p);
            break;
        }
        case Change::PanelZoom:
            // A panel over the main window keeps its own size: it must stay
            // movable beside the main work.
            if (main_) {
                Qt::WindowStates st = frame_->windowState();
                frame_->setWindowState(p.zoom == WINDOW_MAXIMIZE ? (st | Qt::WindowMaximized)
                                                                 : (st & ~Qt::WindowMaximized));
            }
            break;
        case Change::PanelPopup:
            frame_->hide();
            [[fallthrough]];
        case Change::PanelVisible:
            if (p.visible) {
                if (!frame_->isVisible()) {
                    frame_->setWindowModality(p.popup || p.modal ? Qt::ApplicationModal : Qt::NonModal);
                    // Placed when first shown: where the window was at the end
                    // of the last run (maximised or not) when that is known,
                    // else as the panel says; later it keeps where the user
                    // put it.
                    if (!placed_ && restoreGeometry()) {
                        frame_->show();
                    } else {
                        if (!placed_) fitWindow(p);
                        if (main_ && p.zoom == WINDOW_MAXIMIZE) frame_->showMaximized();
                        else frame_->show();
                        if (!placed_ && !frame_->isMaximized()) fitWindow(p);   // now with its real frame
                    }
                    placed_ = true;
                }
                frame_->raise();
                frame_->activateWindow();
            } else {
                rememberGeometry();
                frame_->hide();
            }
            break;
        default:
            break;
    }
}

void PanelView::buildMenuBar(Panel& p, QMainWindow* w) {
    detail::MenuBar* bar = detail::findMenuBar(p.menuBar);
    if (!bar) return;
    QMenuBar* mb = w->menuBar();
    QMenu* menu = nullptr;
    const int barHandle = bar->handle;
    for (auto& e : bar->entries) {
        if (e.isMenu) {
            menu = mb->addMenu(accelText(e.label));
            actions_.emplace_back(e.id, menu->menuAction());
            continue;
        }
        if (!menu) continue;
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(accelText(e.label));
        if (!e.key.empty()) a->setShortcut(QKeySequence(QString::fromStdString(e.key)));
        const int id = e.id;
        QObject::connect(a, &QAction::triggered, a, [barHandle, id, a]() {
            detail::MenuBar* b = detail::findMenuBar(barHandle);
            if (!b) return;
            // Check marks change only when the program sets them.
            if (auto* it = b->find(id)) a->setChecked(it->checked);
            detail::dispatchMenu(*b, id);
        });
        actions_.emplace_back(id, a);
    }
    for (auto& e : bar->entries)
        if (!e.separator) syncMenu(*bar, e.id);
}

void PanelView::syncMenu(detail::MenuBar& bar, int item) {
    detail::MenuItemState* it = bar.find(item);
    if (!it) return;
    for (auto& [id, a] : actions_) {
        if (id != item || !a) continue;
        a->setEnabled(!it->dimmed);
        if (!it->isMenu) {
            if (it->checked) a->setCheckable(true);
            a->setChecked(it->checked);
        }
    }
}

}  // namespace ivale::ui::qt
