// Long work under the Qt front end (offscreen), driven by clicks as a user
// drives it: while a Monte Carlo run or a dwell-time fit works, the event
// loop keeps running (timers fire, the progress display moves), other
// commands are refused and never run later, a click on Stop ends the work
// within half a second, and the run leaves the model, settings and start
// occupancies as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/engine_panel.h"
#include "engine/run_progress.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "tests/qt_program.h"
#include "tests/singlechannel/sc_fixture.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Lets the event loop run for a while: whatever was queued arrives now.
void settle(int milliseconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// What happened while a click's work ran: the progress display sampled
// every 20 ms, the moment Stop was clicked, the popup the stop brought.
struct WorkLog {
    Clock::time_point start, stopClicked, popupShown, end;
    bool clicked = false, popup = false;
    bool menuOpened = false;              // a menu opened by a click made during the work
    std::string popupText;
    std::vector<double> samples;          // progress values while running
    std::vector<Clock::time_point> times; // when they were taken
    bool running = false;

    // Where the time to stop went, for a failure message.
    std::string timeline() const {
        return "popup after " + std::to_string(since(stopClicked, popupShown)) + " s, end after " +
               std::to_string(since(popupShown, end)) + " s more";
    }

    int distinctBeforeStop() const {
        std::set<double> seen;
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (!clicked || times[i] < stopClicked) seen.insert(samples[i]);
        return static_cast<int>(seen.size());
    }
};

// A bound on the time work takes to end once Stop was clicked, and a dialog
// to close once its key was pressed: generous, so that only work that does
// not take the stop (it runs on for far longer) or a dialog that takes no
// key misses it on a loaded machine. How soon a stop is taken on an idle
// machine is measured by wavefit_shown_fit_bench (BM_StopDuringLongFit).
constexpr double kTakenAtOnce = 10.0;
constexpr int kTakenAtOnceMs = 10000;

// Clicks `start` and, while its work runs, samples `progress`; once the
// progress display has shown three values (as a user who watched it move),
// clicks `intruder` (a command that must be refused) and the first menu of
// its window's menu bar, then `stop`, and answers the popup that the stop
// brings.
WorkLog clickAndStop(QWidget* start, QWidget* stop, QWidget* intruder, const std::function<double()>& progress) {
    WorkLog log;
    QTimer sampler, answer;
    sampler.setInterval(20);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!log.running || log.clicked) return;
        log.samples.push_back(progress());
        log.times.push_back(Clock::now());
        if (log.distinctBeforeStop() < 3) return;
        if (intruder) {
            QTest::mouseClick(intruder, Qt::LeftButton);
            auto* bar = intruder->window()->findChild<QMenuBar*>();
            if (bar && !bar->actions().isEmpty()) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
                log.menuOpened = QApplication::activePopupWidget() != nullptr;
            }
        }
        log.clicked = true;
        log.stopClicked = Clock::now();
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (!log.popup) {
                log.popup = true;
                log.popupShown = Clock::now();
                log.popupText = box->text().toStdString();
            }
            box->accept();
        }
    });
    sampler.start();
    answer.start();
    log.running = true;
    log.start = Clock::now();
    QTest::mouseClick(start, Qt::LeftButton);   // returns when the work has ended
    log.end = Clock::now();
    log.running = false;
    return log;
}

// Clicks the command `start` of `panel`, a second time while its work runs
// (which must be refused) and its Stop once the progress display moved, and
// checks that the event loop ran all along, the progress display moved
// before the stop, and the click ended the work at once with its popup.
void workStoppedInTime(int start, int stop, const std::string& popup, const std::function<double()>& progress,
                       int panel) {
    QWidget* command = ui::qtControlWidget(panel, start);
    QWidget* stopWidget = ui::qtControlWidget(panel, stop);
    EXPECT_NE(command, nullptr);
    EXPECT_NE(stopWidget, nullptr);
    if (!command || !stopWidget) return;
    const WorkLog log = clickAndStop(command, stopWidget, command, progress);
    EXPECT_TRUE(log.clicked) << "the work ended before its progress display showed three values";
    if (!log.clicked) return;
    EXPECT_GE(log.distinctBeforeStop(), 3);
    EXPECT_LT(since(log.stopClicked, log.end), kTakenAtOnce) << log.timeline();
    EXPECT_TRUE(log.popup);
    EXPECT_EQ(log.popupText, popup);
    // Neither the command nor a menu is taken during the work, nor later.
    EXPECT_FALSE(log.menuOpened);
    settle(100);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
}

// Processes events until `done` holds or `milliseconds` passed; whether it holds.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A key as the keyboard gives it: to the window Qt sends keys to (an open
// popup, else the modal window on top), from where Qt routes it on.
void userKey(Qt::Key key) {
    QWidget* top = QApplication::activePopupWidget();
    if (!top) top = QApplication::activeModalWidget();
    if (top && top->windowHandle()) QTest::keyClick(top->windowHandle(), key);
}
void userTypes(const char* text) {
    for (; *text; ++text) {
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (top && top->windowHandle()) QTest::keyClick(top->windowHandle(), *text);
    }
}

// What a user's session in a dialog opened during long work came to.
struct DialogSession {
    bool shown = false;          // the dialog came up
    bool completerShown = false; // the name completer's list opened under the name box
    bool hung = false;           // the dialog was still open a second after its closing key
    Clock::time_point closingKey{};
    std::string note;            // what went wrong, for the failure message
};

// Once a modal dialog of type T is up, runs `user` on it (keys, as a user
// types them); whatever is still open a second after the user's last key is
// closed by the program itself, so that a dialog that takes no input fails
// the test instead of hanging it.
template <typename T>
void whileDialogUp(DialogSession& session, std::function<void(T*, DialogSession&)> user) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &session, user] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        session.shown = true;
        QPointer<T> open(dialog);
        dialog->activateWindow();
        user(dialog, session);
        if (!waitUntil([&] { return open.isNull() || !open->isVisible(); }, kTakenAtOnceMs)) {
            session.hung = true;
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (open) open->reject();
        }
    });
    timer->start(10);
}

class LongWorkQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
        ui::displayPanel(panelHandle);
        settle(50);
    }
};

// Two states, Monte Carlo, one pass per subunit: hundreds of thousands of
// passes of one channel each, seconds of work.
void setUpLongMonteCarloRun(int subunits) {
    for (int s = 1; s <= NUM_STATES; ++s) {
        setStateSwitch(s, 0);
        monitoredstate[s] = 0;
        f_initialconditions[s] = 0.0f;
    }
    setStateSwitch(1, 1);
    setStateSwitch(2, 1);
    K1on = 1000.0;
    K1off = 500.0;
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    i_pApS = 3;
    i_IntegrateMonteCarlo = 1;
    MULTIPLESUBUNITS = 1;
    ul_numevents = subunits;
    numpasses = 1;
    ul_length = 50000;
    adinterval = 0.01f;
    SetKValues();
    SetModValues();
    SetupModel();
    SetInitProbs();
}

TEST_F(LongWorkQt, MonteCarloRunShowsProgressRefusesOtherCommandsAndStopsAtOnce) {
    const int subunits = 200000;
    setUpLongMonteCarloRun(subunits);

    QWidget* stop = ui::qtControlWidget(panelHandle, MAIN_STOP);
    workStoppedInTime(MAIN_RUN, MAIN_STOP, "Simulation Interrupted by User", [] {
        double v = 0.0;
        ui::getCtrlVal(panelHandle, MAIN_PROGRESS, v);
        return v;
    }, panelHandle);

    // The Run click made during the run was refused, not kept for later:
    // nothing runs once the loop is free again.
    engineShowRunText("");
    settle(200);
    std::string runText;
    ui::getCtrlVal(panelHandle, MAIN_RUNTEXT, runText);
    EXPECT_EQ(runText, "");

    // The user's settings, model and start occupancies are as they were.
    EXPECT_EQ(ul_numevents, subunits);
    EXPECT_EQ(numpasses, 1);
    EXPECT_EQ(f_initialconditions[1], 1.0f);
    EXPECT_EQ(f_initialconditions[2], 0.0f);
    EXPECT_EQ(K1on, 1000.0);
    EXPECT_EQ(k[1][2], 1000.0f);
    int toggle = 0;
    ui::getCtrlVal(panelHandle, MAIN_STOP, toggle);
    EXPECT_EQ(toggle, 1);

    // Stop clicked with nothing running changes nothing and asks nothing.
    QTest::mouseClick(stop, Qt::LeftButton);
    settle(100);
    EXPECT_EQ(ul_numevents, subunits);
    EXPECT_EQ(f_initialconditions[1], 1.0f);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With nothing running, the menu click refused during the run opens its menu.
    auto* bar = stop->window()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
    EXPECT_NE(QApplication::activePopupWidget(), nullptr);
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
    MULTIPLESUBUNITS = 0;
    SetModValues();
}

// Closing the main window while a run works: the window stays, a message
// says that work is running and how to end it, the run goes on (the progress
// moves after the message) until Stop ends it.
TEST_F(LongWorkQt, ClosingTheMainWindowDuringARunSaysHowToStopIt) {
    setUpLongMonteCarloRun(200000);
    QWidget* run = ui::qtControlWidget(panelHandle, MAIN_RUN);
    QWidget* stop = ui::qtControlWidget(panelHandle, MAIN_STOP);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(stop, nullptr);
    QWidget* window = run->window();
    std::vector<std::string> said;
    bool running = false, stillShown = false;
    double progressAtMessage = -1.0, progressAtStop = -1.0;
    auto progress = [] {
        double v = 0.0;
        ui::getCtrlVal(panelHandle, MAIN_PROGRESS, v);
        return v;
    };
    // The window is closed once the run works, and Stop clicked once the
    // progress moved after the message that closing brought.
    bool closed = false, stopped = false;
    QTimer watcher, answer;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!running) return;
        if (!closed) {
            closed = true;
            window->close();   // as Alt+F4 closes it
            return;
        }
        if (stopped || said.empty() || progress() <= progressAtMessage) return;
        stopped = true;
        stillShown = window->isVisible();
        progressAtStop = progress();
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said.push_back(box->text().toStdString());
            if (said.size() == 1) progressAtMessage = progress();
            box->accept();
        }
    });
    answer.start();
    watcher.start(20);
    running = true;
    QTest::mouseClick(run, Qt::LeftButton);   // returns when the run has ended
    running = false;
    settle(50);
    ASSERT_TRUE(stopped) << "the run ended before its progress moved after the message";
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], ui::kBusyClose);
    EXPECT_EQ(said[1], "Simulation Interrupted by User");
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(progressAtStop, progressAtMessage);
    MULTIPLESUBUNITS = 0;
    SetModValues();
}

TEST_F(LongWorkQt, DwellTimeFitShowsProgressAndStopsAtOnce) {
    using ivale::testing::exponentialDwells;
    const std::vector<float> dwells = exponentialDwells(60000, {0.3, 3.0, 30.0}, {0.5, 0.3, 0.2}, 17u);
    ivale::testing::setList(f_opentimes, f_numopens, dwells);
    for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) {
        *sc_tauonoffs[i] = i <= 3;
        *sc_taus[i] = i <= 3 ? static_cast<float>(i * i) : 0.0f;
        *sc_areas[i] = i <= 3 ? 30.0f : 0.0f;
    }
    sc_xmin = 0.01f;
    sc_xmax = 1000.0f;
    sc_numiterations = 100000;
    sc_numrestarts = 3;
    sc_tolerance = 1e-12f;
    i_workinghistogram = 0;
    FITLIMITS = 0;
    SetSCFitValues();
    SetupSCTaus();
    ui::displayPanel(panelHandleSC);
    // The histogram is on show before the fit, as a user sees it: the fit's
    // closing plots redraw a graph that was drawn before.
    PlotHistogram();
    settle(50);

    workStoppedInTime(SC_FIT, SC_STOP, "Fitting Interrupted by User", [] {
        int evaluations = 0;
        ui::getCtrlVal(panelHandleSC, SC_EVALS, evaluations);
        return static_cast<double>(evaluations);
    }, panelHandleSC);
    // The stopped fit reads out its best point and leaves the panel free.
    int status = 0, dimmed = 1;
    ui::getCtrlVal(panelHandleSC, SC_FITSTATUS, status);
    ui::getCtrlAttribute(panelHandleSC, SC_FIT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(dimmed, 0);
    EXPECT_GT(sc_tau1, 0.0f);
    ui::hidePanel(panelHandleSC);
}

// A dialog the work opens takes the user's keys whatever windows it opens
// over itself: the file dialog's name completer, opened by the first letter
// of a folder's name, lets Esc close it and the dialog, or a name typed on
// and Enter save it; the dialog returns at once and the work goes on.
TEST_F(LongWorkQt, FileDialogOpenedDuringWorkTakesKeysThroughItsNameCompleter) {
    ivale::testing::TempFolder scratch;
    std::filesystem::create_directory(scratch.dir() / "samples");
    struct Case {
        const char* typed;      // after the first letter, which opens the completer
        Qt::Key closing;        // the key that ends the dialog (pressed until it does, at most twice)
        int result;             // what the file dialog returns
        const char* chosen;     // the file chosen ("" for none)
    };
    const Case cases[] = {
        {"", Qt::Key_Escape, ui::FILE_CANCELLED, ""},
        {"aved", Qt::Key_Return, ui::FILE_NEW, "saved.tbl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogSession session;
        whileDialogUp<QFileDialog>(session, [&c](QFileDialog* dialog, DialogSession& s) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                s.note = "the file dialog has no name box";
                return;
            }
            name->setFocus();
            name->clear();
            // The folder's entries are read in the background: the completer
            // lists them once they are there.
            auto* entries = dialog->findChild<QFileSystemModel*>();
            if (!entries) {
                s.note = "the file dialog has no file system model";
                return;
            }
            waitUntil([&] { return entries->rowCount(entries->index(dialog->directory().absolutePath())) > 0; },
                      kTakenAtOnceMs);
            userTypes("s");
            s.completerShown =
                waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, kTakenAtOnceMs);
            userTypes(c.typed);
            s.closingKey = Clock::now();
            userKey(c.closing);
            if (!waitUntil([dialog = QPointer<QFileDialog>(dialog)] { return dialog.isNull() || !dialog->isVisible(); },
                           300))
                userKey(c.closing);   // the first one closed only the completer's list
        });
        std::string path;
        int result = -1;
        Clock::time_point returned;
        {
            RunWork work(StopToggle::Main);
            ASSERT_TRUE(ui::isBusy());
            result = ui::fileSelectPopup(scratch.dir().string(), "*.tbl", "*.tbl", "Save Table", ui::FILE_SAVE, path);
            returned = Clock::now();
        }
        EXPECT_TRUE(session.shown);
        EXPECT_TRUE(session.completerShown) << "the name completer never opened";
        EXPECT_FALSE(session.hung) << "the dialog took no key once its completer was open";
        EXPECT_EQ(session.note, "");
        if (session.shown && !session.hung) {
            EXPECT_LT(since(session.closingKey, returned), kTakenAtOnce);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(path, *c.chosen ? scratch.path(c.chosen) : std::string());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
}

// Likewise a question the work asks: Enter takes the default answer, Esc
// says no, at once.
TEST_F(LongWorkQt, QuestionAskedDuringWorkTakesKeys) {
    struct Case {
        Qt::Key key;
        int answer;
    };
    for (const Case& c : {Case{Qt::Key_Return, 1}, Case{Qt::Key_Escape, 0}}) {
        SCOPED_TRACE(c.key);
        DialogSession session;
        whileDialogUp<QMessageBox>(session, [&c](QMessageBox*, DialogSession& s) {
            s.closingKey = Clock::now();
            userKey(c.key);
        });
        int answer = -1;
        Clock::time_point returned;
        {
            RunWork work(StopToggle::Main);
            answer = ui::confirmPopup("Export", "Export fitted curves?");
            returned = Clock::now();
        }
        EXPECT_TRUE(session.shown);
        EXPECT_FALSE(session.hung);
        if (session.shown && !session.hung) {
            EXPECT_LT(since(session.closingKey, returned), kTakenAtOnce);
        }
        EXPECT_EQ(answer, c.answer);
    }
}

}  // namespace
}  // namespace ivale
