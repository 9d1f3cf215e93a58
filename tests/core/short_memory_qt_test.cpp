// Short memory under the Qt front end (offscreen): a graph that cannot have
// the memory for its copy of a trace says so and the program goes on; a
// dialog never takes a window that is gone as its parent, nor dies with one
// destroyed while it is up; and memory that runs out while a dialog handles
// an event ends that event only, with one message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <qcustomplot.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/simulation_run.h"
#include "engine/allocators.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/shared_state.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/failing_heap.h"
#include "tests/qt_modal.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct Shown {
    std::string title, text;
};

// Answers every message box that comes up (OK, or No for a question) and
// notes its title and text.
class MessageBoxes {
public:
    MessageBoxes() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
            box->done(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
        });
        timer_.start(10);
    }
    std::vector<Shown> seen;

private:
    QTimer timer_;
};

QCustomPlot* mainGraph() { return qobject_cast<QCustomPlot*>(ui::qtControlWidget(panelHandle, MAIN_GRAPH)); }

int runTimePlots() {
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    return plots;
}

QAction* fileMenuAction(const QString& item) {
    auto* window = qobject_cast<QMainWindow*>(ui::qtPanelWidget(panelHandle)->window());
    if (!window) return nullptr;
    for (QAction* m : window->menuBar()->actions()) {
        if (!m->menu() || m->text().remove('&') != "File") continue;
        for (QAction* a : m->menu()->actions())
            if (a->text().remove('&').startsWith(item)) return a;
    }
    return nullptr;
}

class ShortMemoryQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
        settle();
    }
    void TearDown() override { failAllocationAfter(-1); }
};

// The run succeeds, by each method; its trace's copy, the run time's or the
// graph widget's, is refused as an exhausted heap refuses it: one message
// names the plot left out, the run's trace stays held, the graph shows in
// the widget what the run time says it shows, and the next run is drawn.
// The run time copies the trace during the run; the widget, whose changes
// during long work wait for the window to show them, once the run has
// ended (the first copy asked for then).
TEST_F(ShortMemoryQt, ATraceTheGraphHasNoMemoryForIsToldAndTheProgramGoesOn) {
    ivale::testing::typeThreeStateChain();
    struct Method {
        const char* name;
        int method;
    };
    for (const Method& m : {Method{"RK fixed", 0}, Method{"RK adaptive", 2}, Method{"Monte Carlo", 1}}) {
        ui::test::userSetValue(panelHandle, MAIN_METHOD, m.method);
        for (long copy : {0L, 1L}) {
            SCOPED_TRACE(std::string(m.name) + (copy == 0 ? ", the run time's copy" : ", the graph widget's copy"));
            MessageBoxes boxes;
            // Drawn whole; the run's own memory (an adaptive record) is in
            // place for the next run of the method.
            ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
            settle();
            ASSERT_TRUE(boxes.seen.empty()) << boxes.seen[0].text;
            const int plotsBefore = runTimePlots();
            ASSERT_EQ(mainGraph()->plottableCount(), plotsBefore);

            if (copy == 0) failAllocationAfter(0);
            ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
            if (copy == 1) failAllocationAfter(0);
            settle();
            failAllocationAfter(-1);
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].title, "! Error");
            EXPECT_EQ(boxes.seen[0].text, "Not enough memory to draw a plot of " + std::to_string(ul_length) +
                                              " points: it is left out of the graph. Save your work.");
            EXPECT_TRUE(lastRunComplete);
            EXPECT_EQ(DATAPRESENT, 1);
            if (m.method != 1) {
                EXPECT_GT(fp_output[ul_length - 1], 0.5f);   // near 100/111 at the sweep's end
            }
            EXPECT_LE(runTimePlots(), plotsBefore);
            EXPECT_EQ(mainGraph()->plottableCount(), runTimePlots());

            // The program goes on: the next run is drawn, in the widget too.
            ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
            settle();
            EXPECT_EQ(boxes.seen.size(), 1u);
            ASSERT_GE(runTimePlots(), 1);
            ASSERT_EQ(mainGraph()->plottableCount(), runTimePlots());
            auto* drawn = qobject_cast<QCPGraph*>(mainGraph()->plottable(mainGraph()->plottableCount() - 1));
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->dataCount(), ul_length);
        }
    }
}

// Every kind of dialog over a window that is destroyed while the dialog is
// up goes with it, answered as cancelled; a dialog asked for after its
// would-be parent was destroyed stands on its own. No crash either way.
TEST_F(ShortMemoryQt, ADialogWhoseParentIsDestroyedGoesWithoutACrash) {
    struct Kind {
        const char* name;
        std::function<int()> ask;   // what the dialog answered
        int cancelled;
    };
    std::string response = "typed before", path;
    const std::vector<Kind> kinds = {
        {"message", [] { return ui::messagePopup("! Error", "A message."); }, ui::UI_OK},
        {"question", [] { return ui::confirmPopup("Question", "Go on?"); }, 0},
        {"question, no by default", [] { return ui::confirmPopupDefaultNo("Question", "Replace?"); }, 0},
        {"prompt", [&] { return ui::promptPopup("Prompt", "Name:", response, 20); }, 0},
        {"help", [] { return ui::showHelp("Ivale.hlp", 0); }, ui::UI_OK},
        {"file to read", [&] { return ui::fileSelectPopup("", "*.mod", "*.mod", "Read", ui::FILE_OPEN, path); },
         ui::FILE_CANCELLED},
        {"file to save", [&] { return ui::fileSelectPopup("", "x.mod", "*.mod", "Save", ui::FILE_SAVE, path); },
         ui::FILE_CANCELLED},
        {"files to read",
         [&] {
             std::vector<std::string> paths;
             return ui::multiFileSelectPopup("", "*.mod", "*.mod", "Read", paths);
         },
         ui::FILE_CANCELLED},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QPointer<QWidget> window = new QWidget;
        window->setWindowTitle("A window of the program's");
        window->show();
        QApplication::setActiveWindow(window);
        settle();
        ASSERT_EQ(QApplication::activeWindow(), window.data());

        // Destroyed while the dialog is up.
        bool over = false;
        ivale::testing::whenModal([&](QWidget* dialog) {
            over = dialog->parentWidget() == window.data();
            delete window.data();
        });
        EXPECT_EQ(kind.ask(), kind.cancelled);
        EXPECT_TRUE(over);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // Destroyed before: the next dialog has no such parent.
        window = new QWidget;
        window->show();
        QApplication::setActiveWindow(window);
        settle();
        delete window.data();
        QWidget* parent = reinterpret_cast<QWidget*>(1);
        ivale::testing::whenModal([&](QWidget* dialog) {
            parent = dialog->parentWidget();
            if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
        });
        EXPECT_EQ(kind.ask(), kind.cancelled);
        EXPECT_EQ(parent, nullptr);
    }
}

// A key typed into File > Read Data's dialog whose handling runs out of
// memory (as Qt's name completer can): one message, and the dialog goes on
// taking keys until the user closes it; the program then runs as before.
TEST_F(ShortMemoryQt, MemoryRunningOutInADialogsEventGivesOneMessageAndTheDialogGoesOn) {
    // Throws at the first key only.
    class KeyRunsOutOfMemory : public QObject {
    public:
        using QObject::QObject;
        int keys = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && keys++ == 0) throw std::bad_alloc();
            return false;
        }
    };
    MessageBoxes boxes;
    bool dialogWentOn = false;
    std::string typed;
    ivale::testing::whenModalOf<QFileDialog>([&](QFileDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->installEventFilter(new KeyRunsOutOfMemory(edit));
        for (const char* key : {"a", "b"}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, key);
            QApplication::sendEvent(edit, &press);
            settle();
        }
        dialogWentOn = QApplication::activeModalWidget() == dialog && dialog->isVisible();
        typed = edit->text().toStdString();
        dialog->reject();
    });
    QAction* read = fileMenuAction("Read Data File");
    ASSERT_NE(read, nullptr);
    read->trigger();
    settle();
    EXPECT_TRUE(dialogWentOn);
    EXPECT_EQ(typed, "b");   // the first key was left undone, the second taken
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "! Error");
    EXPECT_EQ(boxes.seen[0].text, "Not enough memory for the last input: it was left undone. Save your work.");

    // The program goes on.
    ivale::testing::typeThreeStateChain();
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    EXPECT_TRUE(lastRunComplete);
    EXPECT_EQ(boxes.seen.size(), 1u);
}

// A command that takes memory at once, as every command does somewhere
// (kept where the compiler cannot leave the allocation out).
std::vector<double>* commandMemory = nullptr;
int commandTakingMemory(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        commandMemory = new std::vector<double>(1000);
        delete commandMemory;
    }
    return 0;
}

// The message that memory ran out is shown while every allocation still
// fails, as on an exhausted heap: the memory kept aside for it is let go of.
// A command (its callback) and an input (an event Qt delivers) that run out
// are each ended with one message; once memory is there again the program
// goes on, with the memory kept aside again.
TEST_F(ShortMemoryQt, TheMemoryMessageIsShownWhileAllocationKeepsFailing) {
    ivale::testing::typeThreeStateChain();
    ASSERT_TRUE(ui::memoryReserveHeld());
    // Takes memory at every key, as any handling of an input does.
    class KeyTakesMemory : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) delete[] new char[4096];
            return false;
        }
    };
    auto* box = qobject_cast<QLineEdit*>(ui::qtControlWidget(panelHandle, MAIN_K1ON));
    ASSERT_NE(box, nullptr);
    auto* filter = new KeyTakesMemory(box);
    box->installEventFilter(filter);
    ui::detail::Panel* panel = nullptr;
    ui::detail::Control* run = nullptr;
    ASSERT_EQ(ui::detail::lookup(panelHandle, MAIN_RUN, panel, run), ui::UI_OK);
    const ui::CtrlCallback runCommand = run->callback;
    run->callback = commandTakingMemory;
    MessageBoxes boxes;
    boxes.seen.reserve(8);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");

    // A command.
    long refused = 0;
    {
        ivale::testing::ExhaustedHeap exhausted;
        ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        refused = ivale::testing::refusedAllocations();
    }
    run->callback = runCommand;
    EXPECT_GT(refused, 0);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "! Error");
    EXPECT_EQ(boxes.seen[0].text, "Not enough memory for this command. The command was ended; save your work.");

    // Memory is there again: the next command works and keeps memory aside again.
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    EXPECT_TRUE(lastRunComplete);
    EXPECT_TRUE(ui::memoryReserveHeld());

    // An input.
    {
        ivale::testing::ExhaustedHeap exhausted;
        QApplication::sendEvent(box, &press);
        settle();
        refused = ivale::testing::refusedAllocations();
    }
    box->removeEventFilter(filter);
    delete filter;
    settle();
    EXPECT_GT(refused, 0);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[1].title, "! Error");
    EXPECT_EQ(boxes.seen[1].text, "Not enough memory for the last input: it was left undone. Save your work.");

    // The program goes on.
    ui::test::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    EXPECT_TRUE(lastRunComplete);
    EXPECT_EQ(boxes.seen.size(), 2u);
    EXPECT_TRUE(ui::memoryReserveHeld());
}

}  // namespace
}  // namespace ivale
