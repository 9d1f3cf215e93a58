// Help and About on the Qt front end, offscreen (no desktop): the help
// window shows the topic asked for and closes, a missing help file gives a
// message box, the About animation runs on its timer, and the panels with a
// help button draw it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/about_panel.h"
#include "core/help_topics.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Closes the next modal window once it is up and keeps what it showed. The
// state is shared with the timer, so a window that never comes leaves no
// dangling callback behind; it gives up after about two seconds.
struct ModalCloser {
    struct State {
        QString text;
        QString className;
        int tries = 100;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    void arm() { schedule(state); }
    static void schedule(std::shared_ptr<State> s) {
        QTimer::singleShot(20, [s]() {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) {
                if (--s->tries > 0) schedule(s);
                return;
            }
            s->className = w->metaObject()->className();
            if (auto* view = w->findChild<QPlainTextEdit*>()) s->text = view->toPlainText();
            if (auto* box = qobject_cast<QMessageBox*>(w)) s->text = box->text();
            w->close();
        });
    }
    const QString& text() const { return state->text; }
    const QString& className() const { return state->className; }
};

class HelpAboutQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
        ui::displayPanel(panelHandle);
        settle();
    }
    void SetUp() override {
        ASSERT_TRUE(copyToBuffer(helpfilename, ui::fullPathInProgramDirectory("Ivale.hlp")));
    }
};

TEST_F(HelpAboutQt, TheHelpWindowShowsTheTopicAndCloses) {
    ModalCloser closer;
    closer.arm();
    showHelpTopic(HELP_SPECTRUM);
    EXPECT_TRUE(closer.text().startsWith("POWER SPECTRUM")) << closer.text().toStdString();
    EXPECT_FALSE(closer.text().contains("CONTENTS"));

    ModalCloser missing;
    missing.arm();
    ASSERT_TRUE(copyToBuffer(helpfilename, std::string(IVALE_RUNTIME_DIR) + "/no-such-dir/Ivale.hlp"));
    FxnHelp(0, 0, nullptr, 0);
    EXPECT_EQ(missing.className(), "QMessageBox");
    EXPECT_TRUE(missing.text().contains("could not be opened")) << missing.text().toStdString();
}

TEST_F(HelpAboutQt, TheAboutAnimationRunsOnItsTimerUntilOk) {
    AboutModel(0, 0, nullptr, 0);
    ASSERT_EQ(ABOUT, 1);
    QWidget* graph = ui::qtControlWidget(panelHandleAbout, ABOUTBOX_ANIMATION);
    ASSERT_NE(graph, nullptr);
    // let the timer draw a few frames: each one replaces the plot
    const auto lastPlot = []() {
        ui::detail::Panel* p;
        ui::detail::Control* c;
        if (ui::detail::lookup(panelHandleAbout, ABOUTBOX_ANIMATION, p, c) != 0) return -1;
        return c->graph->plots.empty() ? 0 : c->graph->plots.back()->handle;
    };
    const int first = lastPlot();
    ASSERT_GT(first, 0);
    // Frames come as the loop turns, however slowly (a minute: a fault).
    QElapsedTimer clock;
    clock.start();
    while (lastPlot() <= first + 1 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_GT(lastPlot(), first + 1);
    int plots = 0;
    ui::getNumGraphPlots(panelHandleAbout, ABOUTBOX_ANIMATION, plots);
    EXPECT_EQ(plots, 1);
    const QImage shot = ui::qtPanelWidget(panelHandleAbout)->grab().toImage();
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR"))
        shot.save(QString::fromStdString(std::string(dir) + "/about-panel.png"));
    ui::test::fireEvent(panelHandleAbout, ABOUTBOX_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(ABOUT, 0);
    settle();
    EXPECT_FALSE(ui::qtPanelWidget(panelHandleAbout)->isVisible());
}

TEST_F(HelpAboutQt, EveryWorkPanelShowsItsHelpButton) {
    const struct {
        int* panel;
        int button;
        const char* name;
    } panels[] = {{&panelHandle, MAIN_HELP, "main"},         {&panelHandleStim, STIM_HELP, "stimulus"},
                  {&panelHandleAn, ANALYSIS_HELP, "analysis"}, {&panelHandleSC, SC_HELP, "sc"},
                  {&panelHandleFitData, FITDATA_HELP, "fitting"}, {&panelHandleVar, VAR_HELP, "variance"},
                  {&panelHandleSpec, SPEC_HELP, "spectrum"}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        ui::displayPanel(*p.panel);
        QWidget* widget = ui::qtPanelWidget(*p.panel);
        ASSERT_NE(widget, nullptr);
        widget->window()->resize(1280, 800);
        settle();
        QWidget* button = ui::qtControlWidget(*p.panel, p.button);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR"))
            widget->window()->grab().toImage().save(
                QString::fromStdString(std::string(dir) + "/help-" + p.name + ".png"));
        if (*p.panel != panelHandle) ui::hidePanel(*p.panel);
    }
}

}  // namespace
}  // namespace ivale
