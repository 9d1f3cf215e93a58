// A long waveform fit as a user watches it under the Qt front end
// (offscreen): the five-state scheme's recording in slot 1, the main window
// and the fitting panel shown, Fit rates pressed. While the fit runs, every
// trial is drawn over the others on the main graph and the fitted traces on
// the fit graph at every pass; the screen still moves (the fit graph is
// drawn again and again with the evaluations indicator going up), but at a
// bounded rate, not at every pass, and the main graph's widget never takes
// in thousands of trials. At the end each widget shows what its control
// holds: the fit graph the two fitted traces, the main graph the one run of
// the fitted model, the text box every line the fit wrote, in order, and
// the indicators the fit's result.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "model_uir.h"
#include "platform/ui/qt/qt_views.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "shared/panels.h"
#include "shared/fit_state.h"
#include "shared/wavefit_state.h"
#include "tests/pacing_clock.h"
#include "tests/qt_program.h"
#include "tests/wavefit/five_state_on_panels.h"
#include "tests/wavefit/fit_user_qt.h"

namespace ivale {
namespace {

using testing::settle;

QCustomPlot* graphWidget(int panel, int control) {
    return qobject_cast<QCustomPlot*>(ui::qtControlWidget(panel, control));
}

std::string shownText(int panel, int control) {
    auto* edit = qobject_cast<QLineEdit*>(ui::qtControlWidget(panel, control));
    return edit ? edit->text().toStdString() : std::string("(no line edit)");
}

// What the fit graph's widget showed each time it was drawn while the fit
// ran.
struct Drawing {
    long long ms;   // on the pacing clock
    std::string evaluations;
    int mainGraphPlottables;
};

class LongFitDisplayQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::showMainWindowUnderQt()); }

    // The scheme, its settings and its start rates on the panels, as a user
    // leaves them before pressing Fit rates; the fitting panel shown.
    void SetUp() override {
        testing::writeFiveStateScheme();
        wave_numiterations = 1500;
        wave_numrestarts = 2;
        testing::showFiveStateStart(7);
        settle();
    }
};

TEST_F(LongFitDisplayQt, TheScreenMovesAtABoundedRateAndEndsShowingWhatTheControlsHold) {
    QCustomPlot* fitGraph = graphWidget(panelHandleFitData, FITDATA_FITGRAPH);
    QCustomPlot* mainGraph = graphWidget(panelHandle, MAIN_GRAPH);
    ASSERT_NE(fitGraph, nullptr);
    ASSERT_NE(mainGraph, nullptr);
    std::vector<Drawing> during;
    int mostMainPlottables = 0;
    // The showings are paced on a clock that moves 0.2 ms for every
    // evaluation the fit makes (about the pace of an idle machine), so that
    // how often the screen moves follows the fit's progress, not the
    // machine's speed.
    testing::PacingClockHeld clock;
    QObject watching;   // the connections below end with the test
    QObject::connect(fitGraph, &QCustomPlot::afterReplot, &watching, [&] {
        if (ui::isBusy())
            during.push_back({clock.now(), shownText(panelHandleFitData, FITDATA_EVALUATIONS),
                              mainGraph->plottableCount()});
    });
    QObject::connect(mainGraph, &QCustomPlot::afterReplot, &watching, [&] {
        if (ui::isBusy()) mostMainPlottables = std::max(mostMainPlottables, mainGraph->plottableCount());
    });

    testing::FitAnswers answers;
    clock.following([] {
        int n = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, n);
        return static_cast<long long>(n);
    }, 0.2);
    const long long fitStart = clock.now();
    QTest::mouseClick(ui::qtControlWidget(panelHandleFitData, FITDATA_START), Qt::LeftButton);
    const long long fitMs = clock.now() - fitStart;
    settle();
    int evaluations = 0, status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    ASSERT_TRUE(status == 1 || status == 2) << status;
    ASSERT_GT(evaluations, 1000) << "a long fit";

    // The screen moved while the fit ran: the fit graph was drawn several
    // times, the evaluations going up...
    std::set<std::string> counts;
    for (const Drawing& d : during) counts.insert(d.evaluations);
    EXPECT_GE(during.size(), 3u);
    EXPECT_GE(counts.size(), 3u);
    // ...but not at every pass: at most once in a pause on the pacing clock
    // (and once more when the fit asks for the screen to be brought up to
    // date at its end).
    EXPECT_LE(static_cast<long long>(during.size()), fitMs / ui::qt::kShowGapMs + 2) << fitMs << " ms";
    // The main graph's widget took in only the newest trials at each drawing.
    EXPECT_LT(mostMainPlottables, 16 * (static_cast<int>(during.size()) + 2));
    EXPECT_LT(mostMainPlottables, evaluations / 4);

    // At the end every widget shows what its control holds.
    int fitPlots = 0, mainPlots = 0;
    ui::getNumGraphPlots(panelHandleFitData, FITDATA_FITGRAPH, fitPlots);
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, mainPlots);
    EXPECT_EQ(fitPlots, 2);
    ASSERT_EQ(fitGraph->plottableCount(), fitPlots);
    EXPECT_EQ(mainPlots, 1);
    EXPECT_EQ(mainGraph->plottableCount(), mainPlots);
    // The fitted traces as the fit left them (the handles in drawing order).
    std::vector<int> handles;
    for (int h = 1; static_cast<int>(handles.size()) < fitPlots && h < 1000000; ++h) {
        std::vector<double> x, y;
        if (ui::getPlotData(panelHandleFitData, FITDATA_FITGRAPH, h, x, y) == ui::UI_OK) handles.push_back(h);
    }
    ASSERT_EQ(static_cast<int>(handles.size()), fitPlots);
    for (int i = 0; i < fitPlots; ++i) {
        std::vector<double> x, y;
        ui::getPlotData(panelHandleFitData, FITDATA_FITGRAPH, handles[i], x, y);
        auto* shown = qobject_cast<QCPGraph*>(fitGraph->plottable(i));
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->dataCount(), static_cast<int>(y.size()));
        for (int k = 0; k < shown->dataCount(); ++k) {
            EXPECT_EQ(shown->data()->at(k)->key, x[k]) << "trace " << i << " point " << k;
            EXPECT_EQ(shown->data()->at(k)->value, y[k]) << "trace " << i << " point " << k;
        }
    }
    // Every line of the text box, in order.
    int lines = 0;
    ui::getNumTextBoxLines(panelHandleFitData, FITDATA_TEXTBOX, lines);
    ASSERT_GT(lines, 1000);
    QString all;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        ui::getTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, i, line);
        if (i) all += '\n';
        all += QString::fromStdString(line);
    }
    auto* box = qobject_cast<QPlainTextEdit*>(ui::qtControlWidget(panelHandleFitData, FITDATA_TEXTBOX));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->toPlainText() == all);
    EXPECT_EQ(box->document()->blockCount(), lines);
    // The result.
    EXPECT_EQ(shownText(panelHandleFitData, FITDATA_EVALUATIONS), std::to_string(evaluations));
    EXPECT_EQ(shownText(panelHandleFitData, FITDATA_STATUS), std::to_string(status));
}

// Stop, clicked while the long fit runs with the panels shown, ends it at
// once; before that the evaluations indicator the user sees went up. The
// click comes once the indicator was seen to show three counts (as a user
// who watched it move), however long the loaded machine takes to show them.
TEST_F(LongFitDisplayQt, StopEndsTheFitAtOnceAndTheProgressShownMovedBefore) {
    // A fit allowed far more evaluations than it can make before Stop.
    wave_numiterations = 100000;
    testing::showFiveStateStart(7);
    settle();
    using Clock = std::chrono::steady_clock;
    std::set<std::string> shownBeforeStop;
    bool clicked = false;
    Clock::time_point stopClicked;
    const std::string shownAtStart = shownText(panelHandleFitData, FITDATA_EVALUATIONS);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!ui::isBusy() || clicked) return;
        const std::string shown = shownText(panelHandleFitData, FITDATA_EVALUATIONS);
        if (shown != shownAtStart) shownBeforeStop.insert(shown);
        if (shownBeforeStop.size() < 3) return;
        clicked = true;
        stopClicked = Clock::now();
        QTest::mouseClick(ui::qtControlWidget(panelHandleFitData, FITDATA_STOP), Qt::LeftButton);
    });
    testing::FitAnswers answers;
    watcher.start(20);
    QTest::mouseClick(ui::qtControlWidget(panelHandleFitData, FITDATA_START), Qt::LeftButton);
    const Clock::time_point end = Clock::now();
    watcher.stop();
    settle();
    ASSERT_TRUE(clicked) << "the fit ended before its indicator showed three counts: "
                         << shownBeforeStop.size() << " seen";
    // At once: a fit that did not take the stop runs on for minutes. The
    // time a stop takes on an idle machine is measured by
    // wavefit_shown_fit_bench (BM_StopDuringLongFit).
    EXPECT_LT(std::chrono::duration<double>(end - stopClicked).count(), 10.0);
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(shownText(panelHandleFitData, FITDATA_STATUS), "3");
    EXPECT_GE(shownBeforeStop.size(), 3u);
}

}  // namespace
}  // namespace ivale
