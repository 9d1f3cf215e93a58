// The clock long work's showings are paced on (the Qt front end's views
// that show changes later), held by a test: it stands still until the test
// moves it on, so what a test sees shown during long work follows the
// test's steps, not the machine's speed.
#pragma once

#include <QTimer>
#include <functional>
#include <utility>

#include "platform/ui/qt/ui_qt.h"

namespace ivale::testing {

inline long long& pacingMs() {
    static long long ms = 0;
    return ms;
}

// Holds the pacing clock at 0 for its life. `following(work, msPerUnit)`
// also moves it on at every turn of the event loop by `msPerUnit` for each
// unit the count `work()` went up by since the last turn (an evaluation of
// a fit, say): a clock that runs at the pace of the work, so that how often
// the screen moves follows the work done, not the machine's speed.
class PacingClockHeld {
public:
    PacingClockHeld() {
        pacingMs() = 0;
        ui::setQtPacingClock([] { return pacingMs(); });
    }
    ~PacingClockHeld() { ui::setQtPacingClock(nullptr); }
    PacingClockHeld(const PacingClockHeld&) = delete;
    PacingClockHeld& operator=(const PacingClockHeld&) = delete;

    void moveOn(long long ms) { pacingMs() += ms; }
    long long now() const { return pacingMs(); }
    void following(std::function<long long()> work, double msPerUnit) {
        work_ = std::move(work);
        msPerUnit_ = msPerUnit;
        done_ = work_();
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const long long done = work_();
            if (done > done_) {
                owed_ += static_cast<double>(done - done_) * msPerUnit_;
                const auto whole = static_cast<long long>(owed_);
                pacingMs() += whole;
                owed_ -= static_cast<double>(whole);
            }
            done_ = done;   // a count started again goes on from where it is
        });
        ticker_.start(0);
    }

private:
    QTimer ticker_;
    std::function<long long()> work_;
    double msPerUnit_ = 0.0;
    double owed_ = 0.0;
    long long done_ = 0;
};

}  // namespace ivale::testing
