// The Qt front end builds the single-channel panel and draws both histograms
// and a fitted curve offscreen. With IVALE_SCREENSHOT_DIR set, the picture is
// also saved there as single-channel-panel.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <qcustomplot.h>
#include <cstdlib>
#include <string>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "singlechannel/dwell_fit.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "tests/singlechannel/sc_fixture.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

// Counts sampled pixels whose colour differs from the area's top-left pixel, taking every third
// column and row and stopping before right() and bottom(); a single-colour area gives 0. For
// example, a 300 by 300 area samples 100 by 100 points, so at most 10000.
int differingPixels(const QImage& shot, const QRect& area) {
    const QColor first = shot.pixelColor(area.topLeft());
    int n = 0;
    for (int x = area.left(); x < area.right(); x += 3)
        for (int y = area.top(); y < area.bottom(); y += 3) n += shot.pixelColor(x, y) != first;
    return n;
}

// Fills both working lists with synthetic exponential dwells, plots the histograms, then overlays
// a single-exponential fit on them.
TEST(SingleChannelPanelQt, DrawsHistogramsAndFit) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    ui::displayPanel(panelHandle);
    // The panel controls and graphs used below belong to panelHandleSC.
    SCAnalysis(0, 0, nullptr, 0);

    const auto opens = testing::exponentialDwells(4000, {0.5, 5.0}, {0.4, 0.6}, 17u);
    const auto closes = testing::exponentialDwells(4000, {2.0}, {1.0}, 18u);
    testing::setList(f_opentimes, f_numopens, opens);
    testing::setList(f_closedtimes, f_numcloses, closes);
    // Bin counts and the fit range's upper end are set before PlotHistogram, which reads them from
    // the panel.
    ui::setCtrlVal(panelHandleSC, SC_OPENBINS, 60);
    ui::setCtrlVal(panelHandleSC, SC_CLOSEDBINS, 60);
    ui::setCtrlVal(panelHandleSC, SC_XMAX, 40.0f);
    PlotHistogram();
    ui::setCtrlVal(panelHandleSC, SC_TAU1, 2.0f);
    ui::setCtrlVal(panelHandleSC, SC_NUMFITTED, 4000.0f);
    // The fit is drawn after the histogram, so the open graph should hold two plots, which is
    // checked further down.
    PlotExponentialFit(ui::COLOR_BLUE);

    QWidget* panel = ui::qtPanelWidget(panelHandleSC);
    ASSERT_NE(panel, nullptr);
    QWidget* window = panel->window();
    window->resize(1280, 800);
    // Several event-loop passes let the resize and layout take effect before widget sizes are
    // checked and pixels grabbed.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* openGraph = ui::qtControlWidget(panelHandleSC, SC_OPENGRAPH);
    QWidget* closedGraph = ui::qtControlWidget(panelHandleSC, SC_CLOSEDGRAPH);
    ASSERT_NE(openGraph, nullptr);
    ASSERT_NE(closedGraph, nullptr);
    EXPECT_TRUE(openGraph->isVisible());
    EXPECT_TRUE(closedGraph->isVisible());
    EXPECT_GE(openGraph->width(), 400);
    for (QWidget* graph : {openGraph, closedGraph}) {
        const QImage shot = graph->grab().toImage();
        // The margins trim away the axes and labels, so more than 100 differing samples means the
        // plot area itself shows drawn content.
        EXPECT_GT(differingPixels(shot, shot.rect().adjusted(40, 20, -20, -40)), 100);
    }
    int plots = 0;
    ui::getNumGraphPlots(panelHandleSC, SC_OPENGRAPH, plots);
    EXPECT_EQ(plots, 2);
    QWidget* tau = ui::qtControlWidget(panelHandleSC, SC_TAU6);
    ASSERT_NE(tau, nullptr);
    EXPECT_FALSE(tau->isEnabled());   // component 6 unused: dimmed

    // The screenshot is written only when the directory variable is set; a failed save fails the
    // test.
    if (const char* dir = std::getenv("IVALE_SCREENSHOT_DIR")) {
        const QImage shot = window->grab().toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/single-channel-panel.png")));
    }
}

// The fit-range cursors mark an x position only: each graph draws them as
// two vertical lines and nothing horizontal (their y, 2, means nothing on a
// histogram), also with both lists empty.
TEST(SingleChannelPanelQt, FitRangeCursorsAreVerticalLinesOnly) {
    ASSERT_TRUE(ivale::testing::startPanelsUnderQt());
    SCAnalysis(0, 0, nullptr, 0);
    // Both counts are zeroed so the cursors are checked on empty graphs.
    f_numopens = f_numcloses = 0.0f;
    PlotHistogram();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (int graph : {SC_OPENGRAPH, SC_CLOSEDGRAPH}) {
        auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(panelHandleSC, graph));
        ASSERT_NE(plot, nullptr);
        int vertical = 0;
        for (int i = 0; i < plot->itemCount(); ++i) {
            QCPAbstractItem* item = plot->item(i);
            // Tracers may be present but must not be drawn as crosshairs; each straight line must
            // have the same x at both of its defining points.
            if (auto* tracer = qobject_cast<QCPItemTracer*>(item)) {
                EXPECT_NE(tracer->style(), QCPItemTracer::tsCrosshair) << "graph " << graph;
            } else if (auto* line = qobject_cast<QCPItemStraightLine*>(item)) {
                EXPECT_EQ(line->point1->coords().x(), line->point2->coords().x()) << "graph " << graph;
                vertical += line->point1->coords().x() == line->point2->coords().x();
            }
        }
        // Exactly two vertical lines per graph, one for each fit-range cursor.
        EXPECT_EQ(vertical, 2) << "graph " << graph;
    }
}

}  // namespace
}  // namespace ivale
