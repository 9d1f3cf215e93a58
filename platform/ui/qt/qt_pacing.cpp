// When views show the changes made to their controls (see qt_views.h,
// "Views that show changes later").
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/qt/qt_views.h"

namespace ivale::ui::qt {
namespace {

// The clock the showings are paced on (ms): the Qt front end's own, or one
// a test sets.
long long (*g_testClock)() = nullptr;

class Pacer {
public:
    // Called for every change long work makes (a fit: hundreds of thousands):
    // a view already waiting, with the showing set, costs a test.
    void wait(ControlView* v) {
        if (!v->waitsToShow) {
            v->waitsToShow = true;
            waiting_.push_back(v);
        }
        QTimer* t = timer();
        const bool busy = isBusy();
        if (t->isActive() && (busy || t->remainingTime() == 0)) return;
        // Outside long work at the next turn of the event loop; during it
        // once the pause after the last showing is over.
        t->start(busy ? untilDue() : 0);
    }

    void forget(const ControlView* v) {
        if (v->waitsToShow) std::erase(waiting_, v);
        std::erase(afterWork_, v);
        for (ControlView*& shown : showing_)
            if (shown == v) shown = nullptr;
    }

    void showNow() {
        if (timer_) timer_->stop();
        if (waiting_.empty()) return;
        // Views that change again while these catch up wait for the next
        // showing.
        showing_.assign(waiting_.begin(), waiting_.end());
        waiting_.clear();
        for (ControlView* v : showing_) v->waitsToShow = false;
        const qint64 start = now();
        // A view may go while another is shown (forget sets its place null).
        for (std::size_t i = 0; i < showing_.size(); ++i) {
            ControlView* v = showing_[i];
            detail::Panel* p = nullptr;
            detail::Control* c = nullptr;
            if (v && detail::lookup(v->panel(), v->ctrl(), p, c) == UI_OK && viewOf(*c) == v) v->showNow(*c);
        }
        showing_.clear();
        const qint64 end = now();
        nextMs_ = end + std::max(kShowGapMs, kShowShare * (end - start));
        // Views that changed again while these were shown wait for the next
        // showing.
        if (!waiting_.empty()) timer()->start(isBusy() ? untilDue() : 0);
    }

    void showWhenWorkEnds(ControlView* v) {
        if (std::find(afterWork_.begin(), afterWork_.end(), v) == afterWork_.end()) afterWork_.push_back(v);
    }

    // The clock was set anew: its readings say nothing of the pause after
    // the last showing, read on the clock before it.
    void clockSet() { nextMs_ = 0; }

    void workEnded() {
        for (ControlView* v : std::exchange(afterWork_, {})) wait(v);
        if (!waiting_.empty()) timer()->start(0);
    }

private:
    QTimer* timer() {
        if (!timer_) {
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setSingleShot(true);
            QObject::connect(timer_, &QTimer::timeout, [this] { due(); });
            clock_.start();
        }
        return timer_;
    }

    qint64 now() const { return g_testClock ? g_testClock() : clock_.elapsed(); }
    // Real milliseconds to wait for the next showing during long work (a
    // test's clock that stands still keeps it waiting, a turn of the event
    // loop at a time).
    int untilDue() const {
        const qint64 left = nextMs_ - now();
        if (left <= 0) return 0;
        return g_testClock ? 1 : static_cast<int>(left);
    }
    // The timer went off: during long work it shows what waits only once
    // the pause after the last showing is over on the clock (a timer may
    // go off a little early).
    void due() {
        if (isBusy() && now() < nextMs_) {
            timer()->start(untilDue());
            return;
        }
        showNow();
    }

    std::vector<ControlView*> waiting_;
    std::vector<ControlView*> showing_;         // being shown now
    std::vector<ControlView*> afterWork_;       // to be shown when the work has ended
    QPointer<QTimer> timer_;
    QElapsedTimer clock_;
    qint64 nextMs_ = 0;   // on the pacing clock: the next showing during long work
};

Pacer& pacer() {
    static Pacer p;
    return p;
}

}  // namespace

void showLater(ControlView& v) { pacer().wait(&v); }
void forgetWaitingView(const ControlView& v) { pacer().forget(&v); }
void showWaitingViews() { pacer().showNow(); }
void showWaitingViewsSoon() { pacer().workEnded(); }
void showWhenWorkEnds(ControlView& v) { pacer().showWhenWorkEnds(&v); }

}  // namespace ivale::ui::qt

namespace ivale::ui {
void setQtPacingClock(long long (*clock)()) {
    qt::g_testClock = clock;
    qt::pacer().clockSet();
}
}  // namespace ivale::ui
