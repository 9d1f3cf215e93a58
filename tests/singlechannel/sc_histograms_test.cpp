// Dwell-time histograms, statistics, component bookkeeping, fit-range cursors
// and the working open-time list of the single-channel panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "tests/singlechannel/sc_fixture.h"

namespace ivale::testing {
namespace {

class Histograms : public ScTest {
protected:
    float bins[HISTOGRAM_SIZE] = {};
    float x[HISTOGRAM_SIZE] = {};
    float min = 0.0f, max = 0.0f, width = 0.0f;
    int build(const std::vector<float>& values, int n, HistogramSwitches s) {
        return computeHistogram(values.data(), static_cast<float>(values.size()), n, s, bins, x, min, max, width);
    }
};

TEST_F(Histograms, LinearBinsCoverTheRangeAndCountEveryValue) {
    // Values spread over 0..10 ms in 10 bins: upper edges 1..11, 10 in bin 10.
    std::vector<float> values;
    for (int i = 0; i <= 100; ++i) values.push_back(0.1f * i);
    const int n = build(values, 10, {false, false, false});
    EXPECT_EQ(n, 10);
    EXPECT_EQ(min, 0.0f);
    EXPECT_FLOAT_EQ(width, 1.0f);
    for (int j = 0; j <= 10; ++j) EXPECT_FLOAT_EQ(x[j], j + 1.0f);
    EXPECT_EQ(bins[10], 1.0f);
    EXPECT_EQ(std::accumulate(bins, bins + 11, 0.0f), 101.0f);
    for (int j = 0; j < 10; ++j) EXPECT_NEAR(bins[j], 10.0f, 1.0f) << j;

    // Random exponential dwells, many bins: every value in exactly one bin,
    // the one whose edges hold it.
    const std::vector<float> dwells = exponentialDwells(20000, {1.0, 20.0}, {0.5, 0.5}, 11u);
    for (int bins_n : {1, 7, 100, 1023}) {
        const int m = build(dwells, bins_n, {false, false, false});
        EXPECT_EQ(std::accumulate(bins, bins + m + 1, 0.0), 20000.0) << bins_n;
        std::vector<float> expected(m + 1, 0.0f);
        for (float u : dwells)
            for (int j = 0; j <= m; ++j)
                if (min + j * width <= u && u < min + (j + 1) * width) {
                    expected[j] += 1.0f;
                    break;
                }
        for (int j = 0; j <= m; ++j) ASSERT_EQ(bins[j], expected[j]) << bins_n << " bin " << j;
    }
}

TEST_F(Histograms, CumulativePdfAndLogModesFollowInThatOrder) {
    const std::vector<float> dwells = exponentialDwells(5000, {2.0}, {1.0}, 13u);
    build(dwells, 50, {false, false, true});
    EXPECT_EQ(bins[50], 5000.0f);
    build(dwells, 50, {false, true, true});
    EXPECT_FLOAT_EQ(bins[50], 1.0f);
    // Log mode: bins of log10(ms) over the data's own range, the ordinate the
    // square root of the count (over the count with PDF).
    float plain[HISTOGRAM_SIZE];
    build(dwells, 40, {true, false, false});
    std::copy(bins, bins + 41, plain);
    const auto [lo, hi] = std::minmax_element(dwells.begin(), dwells.end());
    EXPECT_FLOAT_EQ(min, std::log10(*lo));
    EXPECT_FLOAT_EQ(max, std::log10(*hi));
    double total = 0.0;
    for (int j = 0; j <= 40; ++j) total += plain[j] * plain[j];
    EXPECT_NEAR(total, 5000.0, 1e-2);
    build(dwells, 40, {true, true, true});
    double running = 0.0;
    for (int j = 0; j <= 40; ++j) {
        running += plain[j] * plain[j];
        EXPECT_NEAR(bins[j], std::sqrt(running / 5000.0), 1e-5);
    }
    EXPECT_NEAR(bins[40], 1.0f, 1e-6);
}

TEST_F(Histograms, OnlyTheCountedValuesSetTheRange) {
    // An earlier, longer list left large values past the count; they neither
    // widen the range nor get counted.
    std::vector<float> list(1000, 500.0f);
    for (int i = 0; i < 10; ++i) list[i] = 1.0f + i;
    computeHistogram(list.data(), 10.0f, 10, {false, false, false}, bins, x, min, max, width);
    EXPECT_EQ(max, 10.0f);
    EXPECT_EQ(min, 0.0f);
    EXPECT_EQ(std::accumulate(bins, bins + 11, 0.0f), 10.0f);
    // In log mode a zero or negative duration has no place and 1 ms is not
    // pulled into the range.
    std::vector<float> small = {0.01f, 0.02f, 0.0f, -0.5f, 0.05f};
    computeHistogram(small.data(), 5.0f, 10, {true, false, false}, bins, x, min, max, width);
    EXPECT_FLOAT_EQ(min, -2.0f);
    EXPECT_FLOAT_EQ(max, std::log10(0.05f));
    double total = 0.0;
    for (int j = 0; j <= 10; ++j) total += bins[j] * bins[j];
    EXPECT_NEAR(total, 3.0, 1e-5);
    // Bin counts outside 1..1023 are brought inside; equal values all land in bin 0.
    std::vector<float> same(5, 3.0f);
    EXPECT_EQ(computeHistogram(same.data(), 5.0f, 5000, {true, false, false}, bins, x, min, max, width), 1023);
    EXPECT_EQ(bins[0], std::sqrt(5.0f));
    EXPECT_EQ(computeHistogram(same.data(), 5.0f, 0, {false, false, false}, bins, x, min, max, width), 1);
}

TEST_F(Histograms, PlotHistogramShowsStatisticsAndDrawsBothGraphs) {
    // Two amplitude classes imported, closed times, all-class list.
    setList(f_opentimes, f_numopens, {1.0f, 2.0f, 3.0f});
    std::copy(f_opentimes, f_opentimes + 3, f_opentimes0);
    i_numrawopens0 = 3;
    f_opentimes1[0] = 1.0f;
    f_opentimes1[1] = 3.0f;
    i_numrawopens1 = 2;
    f_opentimes3[0] = 2.0f;
    i_numrawopens3 = 1;
    setList(f_closedtimes, f_numcloses, {4.0f, 8.0f});
    ui::setCtrlVal(panelHandleSC, SC_OPENBINS, 4);
    ui::test::fireEvent(panelHandleSC, SC_PLOT, ui::EVENT_COMMIT);

    auto shown = [](int id) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleSC, id, v);
        return v;
    };
    EXPECT_DOUBLE_EQ(shown(SC_MEANOPEN), 2.0);
    EXPECT_DOUBLE_EQ(shown(SC_MEANSHUT), 6.0);
    EXPECT_NEAR(shown(SC_OPENPROB), 6.0 / 18.0, 1e-6);
    EXPECT_DOUBLE_EQ(shown(SC_CLASSMEAN1), 2.0);
    EXPECT_DOUBLE_EQ(shown(SC_CLASSMEAN3), 2.0);
    EXPECT_DOUBLE_EQ(shown(SC_CLASSMEAN2), 0.0);
    EXPECT_NEAR(shown(SC_CLASSFRAC1), 4.0 / 18.0, 1e-6);
    EXPECT_NEAR(shown(SC_CLASSFRAC3), 2.0 / 18.0, 1e-6);
    EXPECT_DOUBLE_EQ(shown(SC_OPENNUM), 3.0);
    EXPECT_DOUBLE_EQ(shown(SC_CLOSEDNUM), 2.0);
    EXPECT_FLOAT_EQ(static_cast<float>(shown(SC_OPENBINSIZE)), 0.75f);
    EXPECT_EQ(open_histogram_interval, 4);
    for (int graph : {SC_OPENGRAPH, SC_CLOSEDGRAPH}) {
        int plots = 0;
        ui::getNumGraphPlots(panelHandleSC, graph, plots);
        EXPECT_EQ(plots, 1);
    }
    std::string yname;
    ui::getCtrlAttribute(panelHandleSC, SC_OPENGRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(yname, "Frequency per bin");

    // Nothing loaded: the open probability and the fractions read 0, no
    // number that is not one.
    resetSingleChannel();
    PlotHistogram();
    EXPECT_EQ(shown(SC_OPENPROB), 0.0);
    EXPECT_EQ(shown(SC_CLASSFRAC1), 0.0);
}

TEST_F(Histograms, SwitchesRelabelAndReplot) {
    setList(f_opentimes, f_numopens, exponentialDwells(200, {1.0}, {1.0}, 1u));
    ui::test::userSetValue(panelHandleSC, SC_LOGLIN, 1);
    ui::test::userSetValue(panelHandleSC, SC_PDF, 1);
    std::string yname, xname;
    ui::getCtrlAttribute(panelHandleSC, SC_CLOSEDGRAPH, ui::ATTR_YNAME, yname);
    ui::getCtrlAttribute(panelHandleSC, SC_CLOSEDGRAPH, ui::ATTR_XNAME, xname);
    EXPECT_EQ(yname, "SQRT(PDF)");
    EXPECT_EQ(xname, "log10(Time, ms)");
    int plots = 0;
    ui::getNumGraphPlots(panelHandleSC, SC_OPENGRAPH, plots);
    EXPECT_EQ(plots, 1);
    // The cumulative switch relabels and empties both graphs until the next plot.
    ui::test::userSetValue(panelHandleSC, SC_CUMULSWITCH, 1);
    ui::getCtrlAttribute(panelHandleSC, SC_OPENGRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(yname, "SQRT(Cumulative PDF)");
    ui::getNumGraphPlots(panelHandleSC, SC_OPENGRAPH, plots);
    EXPECT_EQ(plots, 0);
    EXPECT_NE(SC_CUMULATIVE, 0.0f);
}

TEST_F(Histograms, ComponentAreasStayARunSummingTo100) {
    const struct {
        int used;
        std::vector<float> typed;
        std::vector<float> expected;
    } cases[] = {
        {1, {40.0f}, {100.0f}},
        {2, {120.0f, 0.0f}, {95.0f, 5.0f}},
        {2, {70.0f, 0.0f}, {70.0f, 30.0f}},
        {3, {60.0f, 60.0f, 0.0f}, {48.0f, 48.0f, 4.0f}},
        {3, {20.0f, 30.0f, 0.0f}, {20.0f, 30.0f, 50.0f}},
    };
    for (const auto& c : cases) {
        for (int i = 2; i <= 6; ++i) *sc_tauonoffs[i] = i <= c.used;
        for (std::size_t i = 0; i < c.typed.size(); ++i) *sc_areas[i + 1] = c.typed[i];
        SetupSCTaus();
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(*sc_areas[i + 1], c.expected[i]) << c.used;
        int mode = 0;
        ui::getCtrlAttribute(panelHandleSC, SC_AREA1 + c.used - 1, ui::ATTR_CTRL_MODE, mode);
        EXPECT_EQ(mode, ui::CTRL_INDICATOR);
    }
    // Switching component 3 off while 4 to 6 are on clears them too, dims
    // rows 3 to 6 and makes area 2 the remainder.
    resetSingleChannel();
    for (int i = 2; i <= 6; ++i) ui::setCtrlVal(panelHandleSC, SC_TAUON2 + i - 2, 1);
    ui::setCtrlVal(panelHandleSC, SC_AREA1, 25.0f);
    ui::test::userSetValue(panelHandleSC, SC_TAUON3, 0);
    for (int i = 3; i <= 6; ++i) {
        EXPECT_EQ(*sc_tauonoffs[i], 0) << i;
        int on = 1, dimmed = 0;
        ui::getCtrlVal(panelHandleSC, SC_TAUON2 + i - 2, on);
        ui::getCtrlAttribute(panelHandleSC, SC_TAU1 + i - 1, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(on, 0);
        EXPECT_EQ(dimmed, 1);
    }
    EXPECT_EQ(sc_area2, 75.0f);
    EXPECT_EQ(scNumComponents(), 2);
}

TEST_F(Histograms, CursorsSetTheFitRangeOnBothGraphs) {
    ui::test::userMoveGraphCursor(panelHandleSC, SC_OPENGRAPH, 1, 2.0, 2.0);
    ui::test::userMoveGraphCursor(panelHandleSC, SC_OPENGRAPH, 2, 0.5, 2.0);
    EXPECT_EQ(sc_xmin, 0.5f);
    EXPECT_EQ(sc_xmax, 2.0f);
    double cx = 0.0, cy = 0.0;
    ui::getGraphCursor(panelHandleSC, SC_CLOSEDGRAPH, 1, cx, cy);
    EXPECT_EQ(cx, 0.5);
    EXPECT_EQ(cy, 2.0);
    ui::getGraphCursor(panelHandleSC, SC_CLOSEDGRAPH, 2, cx, cy);
    EXPECT_EQ(cx, 2.0);
    float box = 0.0f;
    ui::getCtrlVal(panelHandleSC, SC_XMIN, box);
    EXPECT_EQ(box, 0.5f);
    // In log mode the cursors stand at log10 of the range, and back.
    LOGLIN_OPEN = 1;
    ui::test::userSetValue(panelHandleSC, SC_XMAX, 100.0);
    ui::getGraphCursor(panelHandleSC, SC_OPENGRAPH, 2, cx, cy);
    EXPECT_DOUBLE_EQ(cx, 2.0);
    ui::test::userMoveGraphCursor(panelHandleSC, SC_CLOSEDGRAPH, 1, -1.0, 2.0);
    EXPECT_FLOAT_EQ(sc_xmin, 0.1f);
    EXPECT_FLOAT_EQ(sc_xmax, 100.0f);
}

// Each statistics display against the dwell lists: after a Monte Carlo run
// (working lists only, no class lists; an earlier import's lists left behind)
// the means and the open probability are those of the working lists, the
// class displays show nothing; with nothing loaded no display and no graph
// shows a value, whatever an earlier plot left.
TEST_F(Histograms, StatisticsShowTheQuantitiesOfTheListsAtHandOrNothing) {
    auto shown = [](int id) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleSC, id, v);
        return v;
    };
    auto visible = [](int id) {
        int v = 0;
        ui::getCtrlAttribute(panelHandleSC, id, ui::ATTR_VISIBLE, v);
        return v != 0;
    };
    auto plots = [](int graph) {
        int n = 0;
        ui::getNumGraphPlots(panelHandleSC, graph, n);
        return n;
    };
    const std::vector<float> opens = exponentialDwells(3000, {18.5}, {1.0}, 21u);
    const std::vector<float> closes = exponentialDwells(3001, {2.12}, {1.0}, 22u);
    const double openSum = std::accumulate(opens.begin(), opens.end(), 0.0);
    const double shutSum = std::accumulate(closes.begin(), closes.end(), 0.0);

    // An import first: all-class list and two classes, then plotted.
    const std::vector<float> imported = {1.0f, 2.0f, 3.0f};
    setList(f_opentimes, f_numopens, imported);
    std::copy(imported.begin(), imported.end(), f_opentimes0);
    i_numrawopens0 = 3;
    f_opentimes1[0] = 1.0f;
    f_opentimes1[1] = 3.0f;
    i_numrawopens1 = 2;
    f_opentimes2[0] = 2.0f;
    i_numrawopens2 = 1;
    setList(f_closedtimes, f_numcloses, {4.0f, 8.0f});
    PlotHistogram();
    EXPECT_DOUBLE_EQ(shown(SC_MEANOPEN), 2.0);
    EXPECT_TRUE(visible(SC_CLASSFRAC1));

    // Then a Monte Carlo run fills the working lists, and Plot histograms.
    for (bool importLeftBehind : {true, false}) {
        if (!importLeftBehind)
            for (int k = 0; k <= NUM_AMPLITUDE_CLASSES; ++k) *classOpenCounts[k] = 0;
        setList(f_opentimes, f_numopens, opens);
        setList(f_closedtimes, f_numcloses, closes);
        ui::test::fireEvent(panelHandleSC, SC_PLOT, ui::EVENT_COMMIT);
        SCOPED_TRACE(importLeftBehind ? "import lists left behind" : "no import lists");
        EXPECT_NEAR(shown(SC_MEANOPEN), openSum / opens.size(), 1e-4 * openSum / opens.size());
        EXPECT_NEAR(shown(SC_MEANSHUT), shutSum / closes.size(), 1e-4 * shutSum / closes.size());
        EXPECT_NEAR(shown(SC_OPENPROB), openSum / (openSum + shutSum), 1e-4);
        for (int id : {SC_MEANOPEN, SC_MEANSHUT, SC_OPENPROB, SC_OPENBINSIZE, SC_CLOSEDBINSIZE})
            EXPECT_TRUE(visible(id)) << id;
        for (int k = 0; k < NUM_AMPLITUDE_CLASSES; ++k) {
            EXPECT_FALSE(visible(SC_CLASSMEAN1 + k)) << "class " << k + 1;
            EXPECT_FALSE(visible(SC_CLASSFRAC1 + k)) << "class " << k + 1;
        }
        EXPECT_EQ(plots(SC_OPENGRAPH), 1);
        EXPECT_EQ(plots(SC_CLOSEDGRAPH), 1);
    }

    // Nothing loaded: nothing shown, no histogram drawn.
    resetSingleChannel();
    PlotHistogram();
    for (int id : {SC_MEANOPEN, SC_MEANSHUT, SC_OPENPROB, SC_OPENBINSIZE, SC_CLOSEDBINSIZE, SC_CLASSMEAN1,
                   SC_CLASSFRAC1})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(plots(SC_OPENGRAPH), 0);
    EXPECT_EQ(plots(SC_CLOSEDGRAPH), 0);

    // Closed times only: no opening, open probability 0 (a measured one).
    setList(f_closedtimes, f_numcloses, closes);
    PlotHistogram();
    EXPECT_FALSE(visible(SC_MEANOPEN));
    EXPECT_TRUE(visible(SC_OPENPROB));
    EXPECT_EQ(shown(SC_OPENPROB), 0.0);
}

TEST_F(Histograms, WorkingListChoosesAClassList) {
    for (int i = 0; i < 100; ++i) f_opentimes3[i] = 1.0f + i;
    i_numrawopens3 = 100;
    for (int i = 0; i < 7; ++i) f_opentimes0[i] = 0.5f;
    i_numrawopens0 = 7;
    ui::test::userSetValue(panelHandleSC, SC_WORKLIST, 3);
    EXPECT_EQ(f_numopens, 100.0f);
    EXPECT_EQ(f_opentimes[99], 100.0f);
    double meanOpen = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_MEANOPEN, meanOpen);
    EXPECT_DOUBLE_EQ(meanOpen, 0.5);   // the mean open time stays that of all classes
    ui::test::userSetValue(panelHandleSC, SC_WORKLIST, 0);
    EXPECT_EQ(f_numopens, 7.0f);
}

TEST_F(Histograms, OpeningThePanelSelectsTheDwellTimeFit) {
    FITLIMITS = 0;
    expmodel = 1;
    std::strcpy(currentpanel, "AN");
    std::strcpy(lastpanel, "MN");
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_TOOLS_SCANALYSIS);
    EXPECT_STREQ(currentpanel, "SC");
    EXPECT_EQ(FITLIMITS, 1);
    EXPECT_EQ(expmodel, 8);
    int status = 0;
    ui::getCtrlVal(panelHandleSC, SC_FITSTATUS, status);
    EXPECT_EQ(status, 3);
    ui::test::fireEvent(panelHandleSC, SC_CLOSE, ui::EVENT_COMMIT);
    EXPECT_STREQ(currentpanel, "MN");
    ui::test::fireEvent(panelHandleSC, SC_CLOSE, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().title, "? Help");
    EXPECT_EQ(ui::test::lastPopup().text, "Close Single Channel Analysis Panel");
}

}  // namespace
}  // namespace ivale::testing
