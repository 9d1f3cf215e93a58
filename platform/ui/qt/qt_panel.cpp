// Panel views: top-level panels are main windows (with their menu bar),
// child panels frames inside their parent's window. Also the helpers every
// control view shares.
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {

// ------------------------------------------------------------ helpers
bool isTransparent(int color) { return (color & 0x1000000) != 0; }

QColor toQColor(int color) {
    if (isTransparent(color)) return QColor(0, 0, 0, 0);
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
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
    explicit PanelWindow(int handle) : handle_(handle) {}

protected:
    void closeEvent(QCloseEvent* ev) override {
        // Closing is the program's decision: the panel callback gets EVENT_CLOSE.
        ev->ignore();
        if (Panel* p = detail::findPanel(handle_)) detail::dispatchPanelEvent(*p, EVENT_CLOSE);
    }

private:
    int handle_;
};

// Keeps a maximised child panel the size of its parent's content.
class FitFilter : public QObject {
public:
    FitFilter(QObject* parent, int handle) : QObject(parent), handle_(handle) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::Resize)
            if (Panel* p = detail::findPanel(handle_); p && viewOf(*p)) viewOf(*p)->fitToParent();
        return false;
    }

private:
    int handle_;
};

}  // namespace

void installClickFilter(QWidget* w, int panel, int ctrl) {
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->installEventFilter(new ClickFilter(w, panel, ctrl));
}

void ControlView::makeCaption(const Control& c, QWidget* parent) {
    caption_ = new QLabel(parent);
    caption_->setText(plainText(c.label));
}

void ControlView::syncCommon(const Control& c) {
    QWidget* w = widget();
    if (!w) return;
    w->setGeometry(c.left, c.top, c.width, c.height);
    w->setVisible(c.visible);
    w->setEnabled(!c.dimmed);
    w->setToolTip(QString::fromStdString(c.help));
    if (caption_) {
        caption_->setText(plainText(c.label));
        QPalette pal = caption_->palette();
        pal.setColor(QPalette::WindowText, toQColor(c.labelColor));
        caption_->setPalette(pal);
        QFont f = caption_->font();
        f.setBold(c.bold);
        caption_->setFont(f);
        caption_->adjustSize();
        caption_->move(c.left, c.top - caption_->height());
        caption_->setVisible(c.visible && !c.label.empty());
    }
}

// ------------------------------------------------------------ panels
PanelView::PanelView(Panel& p, QWidget* parentContent)
    : handle_(p.handle), topLevel_(parentContent == nullptr) {
    if (topLevel_) {
        auto* w = new PanelWindow(p.handle);
        content_ = new QWidget;
        w->setCentralWidget(content_);
        frame_ = w;
        if (p.menuBar) buildMenuBar(p, w);
    } else {
        auto* f = new QFrame(parentContent);
        f->setFrameShape(QFrame::Panel);
        f->setFrameShadow(QFrame::Raised);
        frame_ = f;
        content_ = f;
        parentContent->installEventFilter(new FitFilter(f, p.handle));
    }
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

void PanelView::fitToParent() {
    Panel* p = detail::findPanel(handle_);
    if (!p || topLevel_ || !frame_) return;
    if (p->zoom == WINDOW_MAXIMIZE && frame_->parentWidget())
        frame_->setGeometry(frame_->parentWidget()->rect());
    else
        frame_->setGeometry(p->left, p->top, p->width, p->height);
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
            if (topLevel_) {
                frame_->setWindowTitle(QString::fromStdString(p.title));
                content_->setMinimumSize(p.width, p.height);
                if (!(frame_->windowState() & Qt::WindowMaximized)) {
                    frame_->move(p.left, p.top);
                    frame_->adjustSize();
                }
            } else {
                fitToParent();
            }
            break;
        }
        case Change::PanelZoom:
            if (topLevel_) {
                Qt::WindowStates st = frame_->windowState();
                frame_->setWindowState(p.zoom == WINDOW_MAXIMIZE ? (st | Qt::WindowMaximized)
                                                                 : (st & ~Qt::WindowMaximized));
            } else {
                fitToParent();
            }
            break;
        case Change::PanelPopup:
            if (topLevel_) {
                frame_->hide();
                frame_->setWindowModality(p.popup ? Qt::ApplicationModal : Qt::NonModal);
            }
            [[fallthrough]];
        case Change::PanelVisible:
            if (p.visible) {
                if (topLevel_ && p.zoom == WINDOW_MAXIMIZE) frame_->showMaximized();
                else frame_->show();
                if (!topLevel_) fitToParent();
                frame_->raise();
                if (topLevel_) frame_->activateWindow();
            } else {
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
