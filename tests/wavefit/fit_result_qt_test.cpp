// What the windows show once a waveform rate fit ends, under the Qt front
// end (offscreen), the five-state scheme's recording in slot 1 and its start
// rates on the panels: the main graph draws the run of the model in force
// (the fitted model's, whether a run came before the fit or not), and
// Refresh and Run draw that same run again; each Kd label beside a binding
// step reads the quotient of the rates its boxes show, and the Rate limits
// panel's seeds are those rates. After Stop the model
// keeps its rates from before the fit: the SS/pt box shows that model's
// score (what a single evaluation of it then shows) and the text box says
// which point the model holds.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "shared/wavefit_state.h"
#include "tests/qt_program.h"
#include "tests/wavefit/five_state_on_panels.h"
#include "tests/wavefit/fit_user_qt.h"

namespace ivale {
namespace {

using testing::click;
using testing::settle;

// The values of the trace the main graph's widget drew last (none while it
// draws none).
std::vector<double> mainGraphSamples() {
    auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(panelHandle, MAIN_GRAPH));
    std::vector<double> values;
    if (!plot || plot->graphCount() == 0) return values;
    const QCPGraph* last = plot->graph(plot->graphCount() - 1);
    for (int k = 0; k < last->dataCount(); ++k) values.push_back(last->data()->at(k)->value);
    return values;
}

std::string shownText(int panel, int control) {
    QWidget* w = ui::qtControlWidget(panel, control);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    return "(no text widget)";
}

double boxValue(int control) {
    double v = 0.0;
    ui::getCtrlVal(panelHandle, control, v);
    return v;
}

std::string topLines(int count) {
    std::string all;
    for (int q = 0; q < count; ++q) {
        std::string line;
        if (ui::getTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, q, line) != ui::UI_OK) break;
        all += line + "\n";
    }
    return all;
}

class FitResultQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(testing::showMainWindowUnderQt()); }

    // The scheme with its start rates 7 on the panels, a record as long as
    // the recording, the main graph empty and the fitting panel shown.
    void SetUp() override {
        testing::writeFiveStateScheme();
        ul_length = testing::FIVE_STATE_LENGTH;
        wave_numiterations = 300;
        wave_numrestarts = 1;
        ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
        testing::showFiveStateStart(7);
        settle();
    }
};

TEST_F(FitResultQt, TheMainGraphDrawsTheFittedModelsRunAndTheKdLabelsFollowTheRates) {
    for (const bool runBefore : {false, true}) {
        SCOPED_TRACE(runBefore ? "a run of the start rates before the fit" : "no run before the fit");
        if (runBefore) {
            SetUp();
            click(panelHandle, MAIN_RUN);
        }
        const std::vector<double> before = mainGraphSamples();
        ASSERT_EQ(before.empty(), !runBefore);
        const std::string kdBefore = shownText(panelHandle, MAIN_KD1);
        click(panelHandleFitData, FITDATA_FITLIMITS);
        {
            testing::FitAnswers answers;
            click(panelHandleFitData, FITDATA_START);
        }
        int status = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        ASSERT_TRUE(status == 1 || status == 2) << status;

        // The fitted model's run, not the trace from before the fit.
        const std::vector<double> fitted = mainGraphSamples();
        ASSERT_EQ(fitted.size(), static_cast<std::size_t>(testing::FIVE_STATE_LENGTH));
        EXPECT_NE(fitted, before);
        // Each binding step's Kd: backward over forward of the rates shown.
        for (int n : {gridLinkBetween(1, 2), gridLinkBetween(2, 3)}) {
            char kd[64];
            std::snprintf(kd, sizeof kd, "Kd=%.1eM", boxValue(MAIN_K1OFF + n - 1) / boxValue(MAIN_K1ON + n - 1));
            EXPECT_EQ(shownText(panelHandle, MAIN_KD1 + n - 1), kd) << "link " << n;
        }
        EXPECT_NE(shownText(panelHandle, MAIN_KD1), kdBefore) << "the fit moved the binding rates";
        // The Rate limits panel's seeds: the model's rates as they stand.
        for (int row : {1, 2}) {
            double seed = 0.0;
            ui::getCtrlVal(panelHandleFitParam, FITPARAM_SEED1 + row - 1, seed);
            EXPECT_EQ(seed, static_cast<float>(boxValue(row == 1 ? MAIN_K1ON : MAIN_K1OFF))) << "row " << row;
        }

        // Refresh builds the same run again, and so does Run.
        click(panelHandle, MAIN_REFRESH);
        EXPECT_EQ(mainGraphSamples(), fitted) << "Refresh";
        click(panelHandle, MAIN_RUN);
        EXPECT_EQ(mainGraphSamples(), fitted) << "Run";
    }
}

TEST_F(FitResultQt, AfterStopTheBoxesShowThePointTheModelHolds) {
    wave_numiterations = 100000;
    testing::showFiveStateStart(7);
    settle();
    const double kOn = boxValue(MAIN_K1ON);
    // Stop once the fit has made a few hundred evaluations.
    bool clicked = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        int evaluations = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
        if (clicked || !ui::isBusy() || evaluations < 300) return;
        clicked = true;
        QTest::mouseClick(ui::qtControlWidget(panelHandleFitData, FITDATA_STOP), Qt::LeftButton);
    });
    {
        testing::FitAnswers answers;
        stopper.start(10);
        click(panelHandleFitData, FITDATA_START);
        stopper.stop();
    }
    ASSERT_TRUE(clicked);
    int status = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
    ASSERT_EQ(status, 3);
    EXPECT_EQ(boxValue(MAIN_K1ON), kOn) << "the model keeps its rates";
    const std::string shownAfterStop = shownText(panelHandleFitData, FITDATA_SSQ);
    const std::string said = topLines(3);
    EXPECT_NE(said.find("Stopped"), std::string::npos) << said;
    EXPECT_NE(said.find("rates from before the fit"), std::string::npos) << said;

    // A single evaluation of the model as it stands shows the same score.
    {
        testing::FitAnswers answers;
        click(panelHandleFitData, FITDATA_ONESTEP);
    }
    EXPECT_EQ(shownText(panelHandleFitData, FITDATA_SSQ), shownAfterStop);
}

}  // namespace
}  // namespace ivale
