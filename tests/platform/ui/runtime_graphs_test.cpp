// Graphs (plots, axes, autoscale, cursors) and canvases.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "fileio/allocation_failure.h"
#include "platform/ui/runtime.h"
#include "ui_fixture.h"

namespace ui = ivale::ui;

TEST_F(UiTest, PlotsCopyTheirDataAndAutoscale) {
    const int p = load(GRAPHS);
    std::vector<float> y{1.0f, 5.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f};
    const int h = ui::plotY(p, GRAPHS_TRACE, y.data(), static_cast<int>(y.size()), ui::PLOT_THIN_LINE,
                            ui::COLOR_BLUE);
    ASSERT_GT(h, 0);
    y[0] = 100.0f;  // the graph keeps its own copy
    std::vector<double> px, py;
    ASSERT_EQ(ui::getPlotData(p, GRAPHS_TRACE, h, px, py), 0);
    ASSERT_EQ(py.size(), 5u);
    EXPECT_EQ(py[0], 1.0);
    EXPECT_EQ(px[4], 4.0);

    double lo = 0, hi = 0;
    int mode = -1;
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_X, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 4.0);
    ui::getAxisScalingMode(p, GRAPHS_TRACE, ui::AXIS_Y, mode, lo, hi);
    EXPECT_EQ(mode, ui::SCALE_AUTO);
    // -2 .. 5 (NaN samples take no part) with 5 % of the span each side
    EXPECT_DOUBLE_EQ(lo, -2.35);
    EXPECT_DOUBLE_EQ(hi, 5.35);

    const double xs[] = {-10.0, 0.0, 10.0};
    const double ys[] = {0.5, 0.25, 8.0};
    const int h2 = ui::plotXY(p, GRAPHS_TRACE, xs, ys, 3, ui::PLOT_POINTS, ui::COLOR_RED);
    ASSERT_GT(h2, h);
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_X, lo, hi);
    EXPECT_EQ(lo, -10.0);
    EXPECT_EQ(hi, 10.0);
    ASSERT_EQ(ui::setAxisScalingMode(p, GRAPHS_TRACE, ui::AXIS_X, ui::SCALE_MANUAL, 1.0, 2.0), 0);
    ui::getAxisScalingMode(p, GRAPHS_TRACE, ui::AXIS_X, mode, lo, hi);
    EXPECT_EQ(mode, ui::SCALE_MANUAL);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2.0);
    EXPECT_EQ(ui::setAxisScalingMode(p, GRAPHS_TRACE, ui::AXIS_X, ui::SCALE_MANUAL, 2.0, 2.0),
              ui::UI_ERR_OUT_OF_RANGE);

    int n = 0;
    ui::getNumGraphPlots(p, GRAPHS_TRACE, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(ui::deleteGraphPlot(p, GRAPHS_TRACE, h), 0);
    EXPECT_EQ(ui::deleteGraphPlot(p, GRAPHS_TRACE, h), ui::UI_ERR_NO_SUCH_PLOT);
    ui::plotLine(p, GRAPHS_TRACE, 0, 0, 1, 1, ui::COLOR_WHITE);
    ui::plotText(p, GRAPHS_TRACE, 0, 0, "fit", ui::COLOR_BLACK);
    ui::plotPoint(p, GRAPHS_TRACE, 3, 3, ui::POINT_CIRCLE, ui::COLOR_BLACK);
    ui::deleteGraphPlot(p, GRAPHS_TRACE, -1);
    ui::getNumGraphPlots(p, GRAPHS_TRACE, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ui::plotY(p, GRAPHS_STRIP, ys, 3, 0, 0), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::plotY(p, GRAPHS_TRACE, static_cast<const double*>(nullptr), 3, 0, 0),
              ui::UI_ERR_OUT_OF_RANGE);
}

// An autoscaled y axis leaves a margin around the traces, so that a flat
// stretch at their maximum or minimum does not lie on the frame; the x axis
// spans the traces exactly. A mark placed inside the range shown (a
// measuring window drawn near the bottom) leaves the range as it is, one
// outside widens it.
// Each copy a plot takes, refused as an exhausted heap refuses it: one
// message names the plot left out, the call says so and the graph keeps
// what it had.
TEST_F(UiTest, APlotWhoseCopyHasNoMemoryIsToldAndLeftOut) {
    const int p = load(GRAPHS);
    const float yf[] = {1.0f, 2.0f, 3.0f};
    const double xd[] = {0.0, 1.0, 2.0}, yd[] = {4.0, 5.0, 6.0};
    ASSERT_GT(ui::plotY(p, GRAPHS_TRACE, yf, 3, ui::PLOT_THIN_LINE, ui::COLOR_BLUE), 0);
    struct Case {
        const char* name;
        long copy;   // the copy that fails, in the order the plot takes them
        int (*plot)(int, int, const float*, const double*, const double*);
    };
    const Case cases[] = {
        {"float trace", 0,
         [](int panel, int ctrl, const float* y, const double*, const double*) {
             return ui::plotY(panel, ctrl, y, 3, ui::PLOT_THIN_LINE, ui::COLOR_RED);
         }},
        {"double trace", 0,
         [](int panel, int ctrl, const float*, const double*, const double* y) {
             return ui::plotY(panel, ctrl, y, 3, ui::PLOT_THIN_LINE, ui::COLOR_RED);
         }},
        {"curve, its y", 0,
         [](int panel, int ctrl, const float*, const double* x, const double* y) {
             return ui::plotXY(panel, ctrl, x, y, 3, ui::PLOT_POINTS, ui::COLOR_RED);
         }},
        {"curve, its x", 1,
         [](int panel, int ctrl, const float*, const double* x, const double* y) {
             return ui::plotXY(panel, ctrl, x, y, 3, ui::PLOT_POINTS, ui::COLOR_RED);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::test::clearPopups();
        ivale::failAllocationAfter(c.copy);
        EXPECT_EQ(c.plot(p, GRAPHS_TRACE, yf, xd, yd), ui::UI_ERR_OUT_OF_MEMORY);
        ivale::failAllocationAfter(-1);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::lastPopup().title, "! Error");
        EXPECT_EQ(ui::test::lastPopup().text,
                  "Not enough memory to draw a plot of 3 points: it is left out of the graph. Save your work.");
        int n = 0;
        ui::getNumGraphPlots(p, GRAPHS_TRACE, n);
        EXPECT_EQ(n, 1);
        // The next plot has its memory.
        const int h = c.plot(p, GRAPHS_TRACE, yf, xd, yd);
        EXPECT_GT(h, 0);
        ui::deleteGraphPlot(p, GRAPHS_TRACE, h);
    }
}

TEST_F(UiTest, AutoscaledYAxisLeavesAMarginAroundTheTraces) {
    const int p = load(GRAPHS);
    std::vector<float> step(100, 0.0f);
    std::fill(step.begin() + 20, step.begin() + 80, 1e-4f);
    ui::plotY(p, GRAPHS_TRACE, step.data(), 100, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    double lo = 0, hi = 0;
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_Y, lo, hi);
    EXPECT_NEAR(lo, -0.05 * 1e-4f, 1e-12);
    EXPECT_NEAR(hi, 1.05 * 1e-4f, 1e-12);
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_X, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 99.0);
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_Y, lo, hi);
    for (int i = 0; i < 3; ++i) {   // the same mark drawn again and again
        ui::plotLine(p, GRAPHS_TRACE, 10, lo + 0.005 * (hi - lo), 50, lo + 0.005 * (hi - lo), ui::COLOR_GRAY);
        double lo2 = 0, hi2 = 0;
        ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_Y, lo2, hi2);
        EXPECT_EQ(lo2, lo);
        EXPECT_EQ(hi2, hi);
    }
    ui::plotPoint(p, GRAPHS_TRACE, 5, 3e-4, ui::POINT_CIRCLE, ui::COLOR_BLUE);
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_Y, lo, hi);
    EXPECT_EQ(hi, 3e-4);
    // A logarithmic axis: the same margin in decades.
    ui::deleteGraphPlot(p, GRAPHS_TRACE, -1);
    const std::vector<double> decades{1e-3, 1e-2, 1e-1, 1.0};
    ui::plotY(p, GRAPHS_TRACE, decades.data(), 4, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    ui::setCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_YAXIS_LOG, 1);
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_Y, lo, hi);
    EXPECT_NEAR(std::log10(lo), -3.15, 1e-9);
    EXPECT_NEAR(std::log10(hi), 0.15, 1e-9);
}

// Autoscaling follows the plots as they come and go: a graph that had
// plots added and deleted in any order (one by one, all at once) shows the
// range of a graph that holds only the plots left, on both axes.
TEST_F(UiTest, AutoscaleFollowsThePlotsAsTheyComeAndGo) {
    const int p = load(GRAPHS), fresh = load(GRAPHS);
    std::mt19937 random(61);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    struct Kept {
        int kind;
        std::vector<double> x, y;
        int handle;
    };
    std::vector<Kept> kept;
    auto draw = [](int panel, const Kept& k) {
        const int n = static_cast<int>(k.y.size());
        switch (k.kind) {
            case 0: return ui::plotY(panel, GRAPHS_TRACE, k.y.data(), n, ui::PLOT_THIN_LINE, ui::COLOR_BLUE);
            case 1: return ui::plotXY(panel, GRAPHS_TRACE, k.x.data(), k.y.data(), n, ui::PLOT_POINTS, ui::COLOR_RED);
            case 2: return ui::plotPoint(panel, GRAPHS_TRACE, k.x[0], k.y[0], ui::POINT_CIRCLE, ui::COLOR_RED);
            case 3: return ui::plotLine(panel, GRAPHS_TRACE, k.x[0], k.y[0], k.x[1], k.y[1], ui::COLOR_GRAY);
            default: return ui::plotText(panel, GRAPHS_TRACE, k.x[0], k.y[0], "t", ui::COLOR_BLACK);
        }
    };
    auto expectSameRanges = [&](int step) {
        ui::deleteGraphPlot(fresh, GRAPHS_TRACE, -1);
        for (const Kept& k : kept) draw(fresh, k);
        for (int axis : {ui::AXIS_X, ui::AXIS_Y}) {
            double lo = 0, hi = 0, freshLo = 0, freshHi = 0;
            ui::getAxisRange(p, GRAPHS_TRACE, axis, lo, hi);
            ui::getAxisRange(fresh, GRAPHS_TRACE, axis, freshLo, freshHi);
            EXPECT_EQ(lo, freshLo) << "step " << step << " axis " << axis;
            EXPECT_EQ(hi, freshHi) << "step " << step << " axis " << axis;
        }
    };
    for (int step = 0; step < 400; ++step) {
        const int action = static_cast<int>(random() % 10);
        if (action < 6 || kept.empty()) {
            Kept k;
            k.kind = static_cast<int>(random() % 5);
            const int n = k.kind <= 1 ? 1 + static_cast<int>(random() % 20) : 2;
            for (int i = 0; i < n; ++i) {
                k.x.push_back(value(random));
                // now and then a sample that is no number
                k.y.push_back(random() % 17 == 0 ? std::numeric_limits<double>::quiet_NaN() : value(random));
            }
            k.handle = draw(p, k);
            ASSERT_GT(k.handle, 0);
            kept.push_back(k);
        } else if (action < 9) {
            const std::size_t i = random() % kept.size();
            ASSERT_EQ(ui::deleteGraphPlot(p, GRAPHS_TRACE, kept[i].handle), 0);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ui::deleteGraphPlot(p, GRAPHS_TRACE, -1);
            kept.clear();
        }
        expectSameRanges(step);
    }
}

TEST_F(UiTest, AxisAttributes) {
    const int p = load(GRAPHS);
    std::string s;
    double g = 0;
    int v = 0;
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_XNAME, s);
    EXPECT_EQ(s, "Time (ms)");
    ui::setCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_YNAME, "Probability");
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_YNAME, s);
    EXPECT_EQ(s, "Probability");
    ui::setCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_XAXIS_GAIN, 0.01);
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_XAXIS_GAIN, g);
    EXPECT_EQ(g, 0.01);
    ui::setCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_XPRECISION, 1);
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_XPRECISION, v);
    EXPECT_EQ(v, 1);
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_NUM_CURSORS, v);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(ui::setCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_NUM_CURSORS, 4), ui::UI_ERR_WRONG_TYPE);
}

TEST_F(UiTest, CursorsSnapToTheNearestPointOrStayFree) {
    const int p = load(GRAPHS);
    const float y[] = {0.0f, 5.0f, 1.0f, 2.0f};
    const int h = ui::plotY(p, GRAPHS_TRACE, y, 4, ui::PLOT_THIN_LINE, ui::COLOR_BLUE);
    double x = 0, yy = 0;
    ASSERT_EQ(ui::setGraphCursor(p, GRAPHS_TRACE, 1, 1.4, 100.0), 0);
    ui::getGraphCursor(p, GRAPHS_TRACE, 1, x, yy);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(yy, 5.0);
    ui::setGraphCursor(p, GRAPHS_TRACE, 1, 99.0, 0.0);  // beyond the end: the last point
    ui::getGraphCursor(p, GRAPHS_TRACE, 1, x, yy);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(yy, 2.0);

    // An x-y plot: the nearest point on screen scale, found by bisection.
    std::vector<double> xs, ys;
    for (int i = 0; i <= 1000; ++i) {
        xs.push_back(i * 0.5);
        ys.push_back(std::sin(i * 0.01));
    }
    ui::deleteGraphPlot(p, GRAPHS_TRACE, h);
    ui::plotXY(p, GRAPHS_TRACE, xs.data(), ys.data(), 1001, ui::PLOT_THIN_LINE, ui::COLOR_RED);
    ui::setGraphCursor(p, GRAPHS_TRACE, 1, 100.2, std::sin(2.0));
    ui::getGraphCursor(p, GRAPHS_TRACE, 1, x, yy);
    EXPECT_EQ(x, 100.0);
    EXPECT_EQ(yy, std::sin(200 * 0.01));

    // Cursor 2 is free: it stays where it is put.
    ui::getGraphCursor(p, GRAPHS_TRACE, 2, x, yy);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(yy, 2.5);
    ui::setGraphCursor(p, GRAPHS_TRACE, 2, 7.25, -1.0);
    ui::getGraphCursor(p, GRAPHS_TRACE, 2, x, yy);
    EXPECT_EQ(x, 7.25);
    EXPECT_EQ(yy, -1.0);
    EXPECT_EQ(ui::setGraphCursor(p, GRAPHS_TRACE, 4, 0, 0), ui::UI_ERR_OUT_OF_RANGE);
    EXPECT_EQ(ui::setGraphCursor(p, GRAPHS_TRACE, 0, 0, 0), ui::UI_ERR_OUT_OF_RANGE);

    int v = 0;
    ui::getCursorAttribute(p, GRAPHS_TRACE, 1, ui::ATTR_CURSOR_COLOR, v);
    EXPECT_EQ(v, ui::COLOR_RED);
    ui::setCursorAttribute(p, GRAPHS_TRACE, 3, ui::ATTR_CURSOR_COLOR, ui::COLOR_TRANSPARENT);
    ui::setCursorAttribute(p, GRAPHS_TRACE, 3, ui::ATTR_CURSOR_ENABLED, 0);
    ui::getCursorAttribute(p, GRAPHS_TRACE, 3, ui::ATTR_CURSOR_COLOR, v);
    EXPECT_EQ(v, ui::COLOR_TRANSPARENT);
    // Switching cursor 2 to snap mode puts it on the trace.
    ui::setCursorAttribute(p, GRAPHS_TRACE, 2, ui::ATTR_CURSOR_MODE, ui::CURSOR_SNAP);
    ui::getGraphCursor(p, GRAPHS_TRACE, 2, x, yy);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(yy, std::sin(14 * 0.01));

    // A drag by the user: snapped, active, value-changed then commit.
    calls().clear();
    ASSERT_EQ(ui::test::userMoveGraphCursor(p, GRAPHS_TRACE, 2, 50.3, std::sin(1.01)), 0);
    EXPECT_EQ(eventsOf(GRAPHS_TRACE), (std::vector<int>{ui::EVENT_VAL_CHANGED, ui::EVENT_COMMIT}));
    ui::getCtrlAttribute(p, GRAPHS_TRACE, ui::ATTR_ACTIVE_CURSOR, v);
    EXPECT_EQ(v, 2);
    ui::getGraphCursor(p, GRAPHS_TRACE, 2, x, yy);
    EXPECT_EQ(x, 50.5);
    // A disabled cursor cannot be dragged.
    EXPECT_EQ(ui::test::userMoveGraphCursor(p, GRAPHS_TRACE, 3, 1, 1), ui::UI_ERR_WRONG_TYPE);
}

TEST_F(UiTest, CanvasDrawsIntoItsRaster) {
    const int p = load(GRAPHS);
    using ivale::ui::detail::findPanel;
    auto pixel = [&](int x, int y) {
        const auto& cv = *findPanel(p)->find(GRAPHS_STRIP)->canvas;
        return static_cast<int>(cv.pixels[static_cast<size_t>(y) * cv.width + x]);
    };
    ASSERT_EQ(ui::canvasSetPenPosition(p, GRAPHS_STRIP, 30, 5), 0);
    int x = 0, y = 0;
    ui::canvasGetPenPosition(p, GRAPHS_STRIP, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 5);
    ui::canvasDrawRect(p, GRAPHS_STRIP, ui::Rect{0, 10, 20, 30}, true);  // top, left, height, width
    EXPECT_EQ(pixel(10, 0), ui::COLOR_BLACK);        // frame in the pen colour
    EXPECT_EQ(pixel(20, 10), ui::COLOR_LIGHT_GRAY);  // interior in the fill colour
    EXPECT_EQ(pixel(50, 10), ui::COLOR_WHITE);
    ui::canvasClear(p, GRAPHS_STRIP, ui::Rect{0, 0, 20, 15});
    EXPECT_EQ(pixel(10, 0), ui::COLOR_WHITE);
    EXPECT_EQ(pixel(20, 10), ui::COLOR_LIGHT_GRAY);
    ui::canvasClear(p, GRAPHS_STRIP, ui::Rect{0, 0, -1, -1});
    EXPECT_EQ(pixel(20, 10), ui::COLOR_WHITE);
    ui::setCtrlAttribute(p, GRAPHS_STRIP, ui::ATTR_PEN_COLOR, ui::COLOR_RED);
    ui::canvasDrawLine(p, GRAPHS_STRIP, 0, 0, 99, 19);
    EXPECT_EQ(pixel(0, 0), ui::COLOR_RED);
    EXPECT_EQ(pixel(99, 19), ui::COLOR_RED);
    ui::canvasGetPenPosition(p, GRAPHS_STRIP, x, y);
    EXPECT_EQ(x, 99);
    ui::canvasDrawLine(p, GRAPHS_STRIP, -50, -50, 500, 500);  // clipped, no fault

    // Mouse state relative to the control (the strip sits at top 220, left 10).
    ui::test::setMouseState(60, 230, true, false);
    int l = 0, r = 1;
    ui::getRelativeMouseState(p, GRAPHS_STRIP, x, y, l, r);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(r, 0);
}
