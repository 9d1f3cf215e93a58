// User input while long work runs (ui::isBusy): it reaches only the work's
// stop control, dialogs and popup panels the work opened itself and scroll
// bars. Anything else is swallowed here, before a widget acts on it, so that
// nothing is started inside the work nor replayed after it; a click gets a
// short note at the pointer. Esc, or a click on the stop control, asks to
// stop. Repaints, window moves and resizes are no input and pass untouched;
// closing a panel's window reaches the run time, which refuses it while busy.
#include <QApplication>
#include <QDialog>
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

// Whether the widget may take input while work runs. The walk goes up
// through parents across windows, so that the drop-down list of a dialog's
// box counts as part of the dialog.
bool liveWidget(QWidget* w) {
    int panel = 0, ctrl = 0;
    QWidget* stop = detail::busyStopControl(panel, ctrl) ? qtControlWidget(panel, ctrl) : nullptr;
    for (QWidget* v = w; v; v = v->parentWidget()) {
        // Dialogs the work opened (message, question and file popups).
        if (auto* dialog = qobject_cast<QDialog*>(v); dialog && dialog->isModal()) return true;
        if (v == stop || qobject_cast<QScrollBar*>(v)) return true;
        // Popup panels the work installed.
        for (int handle : detail::activePopups()) {
            Panel* p = detail::findPanel(handle);
            PanelView* view = p ? viewOf(*p) : nullptr;
            if (view && view->frame() == v && detail::panelLiveWhileBusy(*p)) return true;
        }
    }
    return false;
}

class BusyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (!isUserInput(ev->type()) || !isBusy() || !obj->isWidgetType()) return false;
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
        if (liveWidget(w)) return false;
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
