// User input while long work runs (ui::isBusy). Where the work opened a
// window that takes input (a message, question, input or file dialog, a
// popup panel it installed) or one of these opened a popup (a completer's
// list, a drop-down, a menu), Qt's own modality keeps input from every other
// window: the filter lets it all through to whatever window is on top, and to
// every window that one opens. Otherwise input reaches only the work's stop
// control and scroll bars; anything else is swallowed here, before a widget
// acts on it, so that nothing is started inside the work nor replayed after
// it, and a click gets a short note at the pointer. Esc, or a click on the
// stop control, asks to stop. Repaints, window moves and resizes are no input
// and pass untouched; closing a panel's window reaches the run time, which
// refuses it while busy.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include "platform/ui/qt/qt_views.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"

namespace ivale::ui::qt {
namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

// Whether Qt's modality already keeps input to windows the work opened: a
// popup is open, or a modal window is on top that is not a panel the work
// did not install (a panel shown modal before the work began stays the
// run time's to answer: only its stop control and scroll bars are live).
bool confinedByModality() {
    if (QApplication::activePopupWidget()) return true;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (const auto& [handle, panel] : detail::panels())
        if (PanelView* view = viewOf(*panel); view && view->frame() == modal)
            return detail::panelLiveWhileBusy(*panel);
    return true;
}

// Whether the widget may take input while work runs and no window of the
// work's is on top: the stop control and scroll bars.
bool liveWidget(QWidget* w, QWidget* stop) {
    for (QWidget* v = w; v; v = v->parentWidget())
        if (v == stop || qobject_cast<QScrollBar*>(v)) return true;
    return false;
}

class BusyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (!isUserInput(ev->type()) || !isBusy() || !obj->isWidgetType()) return false;
        if (confinedByModality()) return false;
        auto* w = static_cast<QWidget*>(obj);
        // A click on the work's stop toggle always asks to stop (a second
        // click before the work looked would otherwise take the first back).
        int panel = 0, ctrl = 0;
        QWidget* stop = detail::busyStopControl(panel, ctrl) ? qtControlWidget(panel, ctrl) : nullptr;
        if (stop && (w == stop || stop->isAncestorOf(w)) &&
            (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonRelease ||
             ev->type() == QEvent::MouseButtonDblClick)) {
            auto* me = static_cast<QMouseEvent*>(ev);
            if (ev->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) requestBusyStop();
            return true;
        }
        if (liveWidget(w, stop)) return false;
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
            requestBusyStop();
            return true;
        }
        if (ev->type() == QEvent::ShortcutOverride) ev->accept();   // no shortcut fires either
        if (ev->type() == QEvent::MouseButtonPress)
            QToolTip::showText(static_cast<QMouseEvent*>(ev)->globalPosition().toPoint(),
                               QString::fromUtf8(kBusyNote), w);
        return true;
    }
};

}  // namespace

void installBusyFilter(QApplication& app) { app.installEventFilter(new BusyFilter(&app)); }

}  // namespace ivale::ui::qt
