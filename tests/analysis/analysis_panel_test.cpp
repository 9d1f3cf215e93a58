// The analysis panel: opening and window repair, settings round trip, unit
// labels, cursor placement and dragging, zoom, expand, compress, full scale,
// the horizontal-cursor mode and the rubber-band zoom along the strips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/analysis_cursors.h"
#include "analysis/rubber_band_zoom.h"
#include "analysis/trace_transforms.h"
#include "tests/analysis/analysis_fixture.h"
#include "analysis/analysis_panel.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// Fixture for the analysis-panel tests. Each test starts unzoomed, with unlocked cursors,
// auto-rescale on, no overlap and the horizontal-cursor mode off. The synthetic response is loaded
// and shown over its whole length with both axes on autoscale.
class AnalysisPanelTest : public AnalysisFixture {
protected:
    // The flags and the axis modes are set before SetupAnalysisPanel, so the panel is built from
    // them. Popups are cleared last, so a test counts only the popups its own steps raise.
    void SetUp() override {
        AnalysisFixture::SetUp();
        ZOOM = 0;
        LOCKCURSORS = 0;
        RESCALE = 1;
        OVERLAP = 0;
        HCURSORPOSITION = 0;
        loadResponse();
        // The shown length equals the record, so expand, compress and full scale start from the
        // whole trace.
        i_analysislength = ul_length;
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0, 0);
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0, 0);
        SetupAnalysisPanel();
        ui::test::clearPopups();
    }
    // Reads the graph's current x range, in samples, into lo and hi.
    static void xRange(double& lo, double& hi) {
        ui::getAxisRange(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, lo, hi);
    }
    // Reads the x (sample) and y (trace value) of graph cursor c.
    static void cursorAt(int c, double& x, double& y) { ui::getGraphCursor(panelHandleAn, ANALYSIS_GRAPH, c, x, y); }
    // Returns a numeric box as a double, whatever unit the box shows.
    static double boxValue(int control) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleAn, control, v);
        return v;
    }
    static std::string labelOf(int control) {
        std::string s;
        ui::getCtrlAttribute(panelHandleAn, control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
    // Returns the control's dimmed attribute: 1 when dimmed, 0 when usable.
    static int dimmed(int control) {
        int d = 0;
        ui::getCtrlAttribute(panelHandleAn, control, ui::ATTR_DIMMED, d);
        return d;
    }
};

// Opening from the main panel with expmodel 8 switches to model 1, the single exponential. The
// second amplitude is dimmed, tau keeps its ms label, and the whole record is shown. 10240 samples
// at 0.01 ms give the 102.4 ms length text.
TEST_F(AnalysisPanelTest, OpeningOverTheDwellTimeFitShowsTheSingleExponential) {
    expmodel = 8;
    copyToBuffer(currentpanel, "MN");
    fireEvent(panelHandle, MAIN_ANALYSISBUTTON, ui::EVENT_COMMIT);
    EXPECT_EQ(expmodel, 1);
    EXPECT_STREQ(currentpanel, "AN");
    EXPECT_EQ(i_analysislength, ul_length);
    EXPECT_EQ(dimmed(ANALYSIS_AMP2), 1);
    EXPECT_EQ(dimmed(ANALYSIS_TAU1), 0);
    EXPECT_EQ(labelOf(ANALYSIS_TAU1), "Tau (ms)");
    std::string text;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RECORDLENGTH, text);
    EXPECT_EQ(text, "1.024e+02ms");
    double gain = 0.0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_GRAPH, ui::ATTR_XAXIS_GAIN, gain);
    // The axis gain is the float interval widened to double, so it is compared with 0.01f rather
    // than with the double 0.01.
    EXPECT_DOUBLE_EQ(gain, static_cast<double>(0.01f));
}

// The line under the graph names the results file the measures go to: with
// a recording loaded and no results file it says that no results file is
// open, never a bare "No File Open" that reads as if no data file were.
TEST_F(AnalysisPanelTest, TheResultsFileLineSaysItNamesTheResultsFile) {
    // The fixture's loadResponse has marked data present, which this line depends on.
    ASSERT_EQ(DATAPRESENT, 1);
    copyToBuffer(datafilename, "/data/cell2.abf");
    RESULTSFILE = 0;
    SetupAnalysisPanel();
    std::string line;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT, line);
    EXPECT_EQ(line, "Results file: none open");
    RESULTSFILE = 1;
    copyToBuffer(resultsfilename, "/data/cell2.res");
    SetupAnalysisPanel();
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT, line);
    EXPECT_EQ(line, "Results file: /data/cell2.res");
    RESULTSFILE = 0;
}

// Windows that pass the record end of 10240 samples at 0.01 ms. The baseline ends up at sample
// 10185 with 50 points, ending at 10235. The peak search keeps its 500 points but starts at sample
// 9730, ending at 10230, ten samples before the end.
TEST_F(AnalysisPanelTest, WindowsPastTheRecordEndAreMovedIntoIt) {
    baselinepos = 102.0f;
    numbaselinepts = 100;
    analysispos = 100.0f;
    numpeaksearchpts = 500;
    SetAnValues();
    SetupAnalysisPanel();
    EXPECT_NEAR(baselinepos, 101.85, 1e-4);
    EXPECT_EQ(numbaselinepts, 50);
    // The baseline length box shows ms: 50 points times 0.01 ms is 0.5.
    EXPECT_NEAR(boxValue(ANALYSIS_BASELINELEN), 0.5, 1e-6);
    EXPECT_NEAR(analysispos, 97.3, 1e-4);
    EXPECT_EQ(numpeaksearchpts, 500);
    double x = 0.0, y = 0.0;
    cursorAt(1, x, y);
    // Cursor 1 sits at the moved baseline start in samples: 101.85 ms / 0.01 ms = 10185.
    EXPECT_NEAR(x, 10185.0, 1e-3);
    // A record too short for the usual windows gets them from its start.
    ul_length = 30;
    // holdTrace takes the shortened record before the windows are set and the panel is rebuilt.
    holdTrace();
    baselinepos = 0.2f;
    numbaselinepts = 20;
    analysispos = 0.1f;
    numpeaksearchpts = 40;
    SetAnValues();
    SetupAnalysisPanel();
    EXPECT_EQ(baselinepos, 0.0f);
    EXPECT_EQ(numbaselinepts, 25);
    EXPECT_EQ(analysispos, 0.0f);
    EXPECT_EQ(numpeaksearchpts, 20);
}

// Counts pass through the panel boxes as ms, count times interval (37 × 0.03 = 1.11 ms), and must
// come back as the same whole count at every interval. The largest count, 10239, is the last
// sample of the record.
TEST_F(AnalysisPanelTest, WindowLengthsSurviveThePanelAtEveryInterval) {
    for (float interval : {0.01f, 0.02f, 0.005f, 0.1f, 0.001f, 0.03f}) {
        adinterval = interval;
        for (int count : {1, 7, 37, 50, 333, 1000, 4999, 10239}) {
            numbaselinepts = count;
            numpeaksearchpts = count + 1;
            SetAnValues();
            // Both counts are set to -1 first, so a pass proves GetAnValues wrote them from the
            // boxes.
            numbaselinepts = numpeaksearchpts = -1;
            GetAnValues();
            EXPECT_EQ(numbaselinepts, count) << interval;
            EXPECT_EQ(numpeaksearchpts, count + 1) << interval;
        }
    }
    adinterval = 0.01f;
    // DUALFIT is derived from the dual-fit count on the round trip: 0 points give 0 and 30 points
    // give 1.
    numdualfitpts = 0;
    SetAnValues();
    GetAnValues();
    EXPECT_EQ(DUALFIT, 0);
    numdualfitpts = 30;
    SetAnValues();
    GetAnValues();
    EXPECT_EQ(DUALFIT, 1);
}

// Unit code 0 labels the measures with "#". Unit code 2 with auto-rescale off names the y axis in
// pA with the gain arrows, and the integral in pA·ms.
TEST_F(AnalysisPanelTest, UnitLabelsFollowTheUnitsAndTheRescaleSwitch) {
    ui::setCtrlVal(panelHandleAn, ANALYSIS_UNITS, 0);
    SetupAnModel();
    EXPECT_EQ(labelOf(ANALYSIS_BASELINE), "Baseline(#)");
    EXPECT_EQ(labelOf(ANALYSIS_OFFSET), "Exp Offset (#)");
    EXPECT_EQ(labelOf(ANALYSIS_DRMAX), "Max (#)");
    ui::setCtrlVal(panelHandleAn, ANALYSIS_UNITS, 2);
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RESCALESW, 0);
    SetupAnModel();
    std::string yname;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_GRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ(yname, "<-gain   Current (pA)   gain->");
    EXPECT_EQ(labelOf(ANALYSIS_INTEGRAL), "Integral(pAms)");
    // A code outside 0..6 leaves the labels.
    i_analysisunits = 9;
    EXPECT_EQ(analysisUnitLabels(9), nullptr);
    // Fit model 0 dims every fit readout. Model 2 enables both amplitudes, the second tau and the
    // evaluation count.
    ui::setCtrlVal(panelHandleAn, ANALYSIS_FITMODEL, 0);
    SetupAnModel();
    for (int c : {ANALYSIS_AMP1, ANALYSIS_TAU1, ANALYSIS_OFFSET, ANALYSIS_FITRESULT}) EXPECT_EQ(dimmed(c), 1);
    ui::setCtrlVal(panelHandleAn, ANALYSIS_FITMODEL, 2);
    SetupAnModel();
    for (int c : {ANALYSIS_AMP1, ANALYSIS_AMP2, ANALYSIS_TAU2, ANALYSIS_EVALUATIONS}) EXPECT_EQ(dimmed(c), 0);
}

// Window cursors are placed in samples, with each y taken from the trace at its sample. Cursor 1
// is at 200 and cursor 2 at 700, the baseline start plus 500 points. Cursor 4 is at 1400, the
// search start at 900 plus 500 points. Cursor 9 is at 900, with its y from sample 2.
TEST_F(AnalysisPanelTest, CursorsSitAtTheWindowsByTheHeightRule) {
    double x = 0.0, y = 0.0;
    cursorAt(1, x, y);
    EXPECT_NEAR(x, 200.0, 1e-9);
    EXPECT_EQ(y, fp_output[200]);
    cursorAt(2, x, y);
    EXPECT_NEAR(x, 700.0, 1e-9);
    cursorAt(4, x, y);
    EXPECT_NEAR(x, 1400.0, 1e-9);
    cursorAt(9, x, y);
    EXPECT_NEAR(x, 900.0, 1e-9);
    EXPECT_EQ(y, fp_output[2]);
    // With the cursors locked every window cursor sits at the third sample.
    fp_output[2] = 42.0f;
    ui::setCtrlVal(panelHandleAn, ANALYSIS_LOCKCURSORSW, 1);
    fireEvent(panelHandleAn, ANALYSIS_LOCKCURSORSW, ui::EVENT_COMMIT);
    cursorAt(3, x, y);
    EXPECT_EQ(y, 42.0f);
    // A window end beyond the record sits on the record's last sample.
    LOCKCURSORS = 0;
    // 900 plus 50000 points passes the record, so cursor 4's y must come from sample 10239.
    numpeaksearchpts = 50000;
    SetAnValues();
    UpdateAnalysisPanel();
    cursorAt(4, x, y);
    EXPECT_EQ(y, fp_output[ul_length - 1]);
}

// Drags are in samples and are turned into ms at 0.01 ms per sample, so sample 300 is 3.0 ms.
TEST_F(AnalysisPanelTest, DraggingCursorsEditsTheWindows) {
    using ui::test::userMoveGraphCursor;
    // The baseline end dragged left of its start leaves the length alone.
    userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 2, 100.0, 0.0);
    EXPECT_EQ(numbaselinepts, 500);
    // The baseline start dragged to sample 300.
    userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 1, 300.0, 0.0);
    EXPECT_NEAR(baselinepos, 3.0, 1e-5);
    EXPECT_NEAR(boxValue(ANALYSIS_BASELINEPOS), 3.0, 1e-5);
    // The peak-search end dragged past the record end is not cut back.
    userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 4, 10239.0, 0.0);
    // The search end dragged to 10239 gives 10239 - 900 = 9339 points, past the end but kept.
    EXPECT_EQ(numpeaksearchpts, 10239 - 900);
    // The peak-search start dragged so that the search would pass the end:
    // the search ends 10 samples before the end.
    userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 3, 5000.0, 0.0);
    EXPECT_NEAR(analysispos, 50.0, 1e-4);
    // A start at 5000 would run 9339 points past 10240, so the count becomes 10240 - 5000 - 10 =
    // 5230.
    EXPECT_EQ(numpeaksearchpts, 10240 - 5000 - 10);
    // With locked cursors the latency cursor stays where it was dropped.
    ui::setCtrlVal(panelHandleAn, ANALYSIS_LOCKCURSORSW, 1);
    // GetAnValues reads the lock switch set just above, so the drag that follows sees the cursors
    // locked.
    GetAnValues();
    userMoveGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 9, 1500.0, 33.0);
    double x = 0.0, y = 0.0;
    cursorAt(9, x, y);
    EXPECT_EQ(x, 1500.0);
    EXPECT_EQ(y, 33.0);
    // The latency follows cursor 9's x: 1500 samples × 0.01 ms = 15 ms, with the dropped y of 33
    // kept.
    EXPECT_NEAR(latencypos, 15.0, 1e-4);
}

// The zoom corners are given with x1 > x2 and y1 > y2. The zoom button must order each pair into
// low and high.
TEST_F(AnalysisPanelTest, ZoomBoxDrawnRightToLeftIsOrdered) {
    dzoomx1 = 3000.0;
    dzoomx2 = 2000.0;
    dzoomy1 = 5.0;
    dzoomy2 = -120.0;
    fireEvent(panelHandleAn, ANALYSIS_ZOOMBUTTON, ui::EVENT_COMMIT);
    EXPECT_EQ(ZOOM, 1);
    double lo = 0.0, hi = 0.0;
    xRange(lo, hi);
    EXPECT_EQ(lo, 2000.0);
    EXPECT_EQ(hi, 3000.0);
    ui::getAxisRange(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_EQ(lo, -120.0);
    EXPECT_EQ(hi, 5.0);
    // Full scale shows the whole record again.
    fireEvent(panelHandleAn, ANALYSIS_FULLSCALE, ui::EVENT_COMMIT);
    EXPECT_EQ(ZOOM, 0);
    EXPECT_EQ(i_analysislength, ul_length);
    xRange(lo, hi);
    EXPECT_EQ(lo, 0.0);
    // Full scale spans samples 0 to ul_length - 1, not to ul_length.
    EXPECT_EQ(hi, ul_length - 1.0);
}

// In the table, expand shrinks the span to 80 % from its left edge, so 500..600 becomes 500..580.
// It gives at least 10 samples (0..12 gives 0..10) and leaves spans under 10 samples alone.
// Compress widens the span by 1.2 (0..1000 gives 0..1200) but stops at the record's 10240 samples.
TEST_F(AnalysisPanelTest, ExpandAndCompressChangeTheShownLength) {
    struct Case {
        double from, to;          // x range shown
        bool expand;
        double newMax;            // x-axis maximum afterwards
        int length;               // i_analysislength afterwards
    };
    const Case cases[] = {
        {0.0, 12.0, true, 10.0, 10},           // 12 samples: down to 10
        {500.0, 600.0, true, 580.0, 80},       // 100 samples: 80
        {100.0, 108.0, true, 108.0, -1},       // below 10 samples: unchanged
        {0.0, 9000.0, false, 10240.0, 10240},  // compress stops at the record
        {0.0, 1000.0, false, 1200.0, 1200},
    };
    for (const Case& c : cases) {
        ZOOM = c.expand ? 0 : 1;   // a compress follows a zoom
        // -1 marks the length as unset, so a case can tell the handler wrote it. A length of -1 in
        // the table means the value is not checked.
        i_analysislength = -1;
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, c.from, c.to);
        fireEvent(panelHandleAn, c.expand ? ANALYSIS_EXPAND : ANALYSIS_COMPRESS, ui::EVENT_COMMIT);
        double lo = 0.0, hi = 0.0;
        xRange(lo, hi);
        EXPECT_NEAR(hi, c.newMax, 1e-9) << c.from << ".." << c.to;
        if (c.length >= 0) {
            EXPECT_EQ(i_analysislength, c.length) << c.from << ".." << c.to;
        }
        if (c.expand) {
            EXPECT_EQ(ZOOM, 1);
        }
    }
    // At the whole record the compress button is dimmed, the expand one not.
    fireEvent(panelHandleAn, ANALYSIS_FULLSCALE, ui::EVENT_COMMIT);
    EXPECT_EQ(dimmed(ANALYSIS_COMPRESS), 1);
    EXPECT_EQ(dimmed(ANALYSIS_EXPAND), 0);
}

// After zooming to samples 1000..1100, Rescale takes the y range from the samples shown. The low
// is the response peak and the high is sample 1000's value.
TEST_F(AnalysisPanelTest, RescaleOfAZoomedGraphSpansTheSamplesShown) {
    dzoomx1 = 1000.0;
    dzoomx2 = 1100.0;
    dzoomy1 = -200.0;
    dzoomy2 = 200.0;
    fireEvent(panelHandleAn, ANALYSIS_ZOOMBUTTON, ui::EVENT_COMMIT);
    Rescale();
    double lo = 0.0, hi = 0.0;
    ui::getAxisRange(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_FLOAT_EQ(static_cast<float>(lo), fp_output[RESPONSE_PEAK]);
    EXPECT_FLOAT_EQ(static_cast<float>(hi), fp_output[1000]);
    // Auto-rescale off freezes the range and shows the factor boxes.
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RESCALESW, 0);
    fireEvent(panelHandleAn, ANALYSIS_RESCALESW, ui::EVENT_COMMIT);
    int visible = 0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_YMINFACTOR, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(d_ymin), fp_output[RESPONSE_PEAK]);
    ui::test::userSetValue(panelHandleAn, ANALYSIS_YMAXFACTOR, 2.0);
    ui::getAxisRange(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_FLOAT_EQ(static_cast<float>(hi), 2.0f * fp_output[1000]);
}

// The horizontal-cursor button toggles the mode and its label. While the mode is on it shows the
// dx/dy readouts, dims expand and blanks the peak legend; the second press restores all three.
TEST_F(AnalysisPanelTest, HorizontalCursorModeShowsTheReadoutsAndDimsTheCommands) {
    fireEvent(panelHandleAn, ANALYSIS_HCURSOR, ui::EVENT_COMMIT);
    EXPECT_EQ(HCURSORPOSITION, 1);
    EXPECT_EQ(labelOf(ANALYSIS_HCURSOR), "__Done");
    int visible = 0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_DXMS, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(dimmed(ANALYSIS_EXPAND), 1);
    std::string legend;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_PEAKLEGEND, legend);
    EXPECT_EQ(legend, "");
    // The readouts of cursors 7 and 8.
    ui::setGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 7, 1000.0, 1.0);
    ui::setGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 8, 1500.0, -4.0);
    showCursorReadouts();
    // Cursors 7 and 8 are 500 samples apart, which is 5 ms at 0.01 ms, and -4 - 1 gives the dy of
    // -5.
    EXPECT_NEAR(boxValue(ANALYSIS_DXMS), 5.0, 1e-6);
    EXPECT_NEAR(boxValue(ANALYSIS_DY), -5.0, 1e-9);
    fireEvent(panelHandleAn, ANALYSIS_HCURSOR, ui::EVENT_COMMIT);
    EXPECT_EQ(HCURSORPOSITION, 0);
    EXPECT_EQ(labelOf(ANALYSIS_HCURSOR), "__HCursor");
    ui::getCtrlVal(panelHandleAn, ANALYSIS_PEAKLEGEND, legend);
    EXPECT_EQ(legend, "Peak");
    EXPECT_EQ(dimmed(ANALYSIS_EXPAND), 0);
}

// 100 ms is sample 10000, so 1000 points would pass 10240. The count is cut to 10240 - 10000 - 10
// = 230.
TEST_F(AnalysisPanelTest, PeakSearchBoxCutsAWindowPastTheEnd) {
    analysispos = 100.0f;
    numpeaksearchpts = 1000;
    fireEvent(panelHandleAn, ANALYSIS_PEAKSEARCHLEN, ui::EVENT_COMMIT);
    EXPECT_EQ(numpeaksearchpts, 10240 - 10000 - 10);
}

// ---------------------------------------------------------------- rubber band

class RubberBandTest : public AnalysisPanelTest {
protected:
    // The time strip is 500 pixels wide, so 100 pixels cover a fifth of the x range. Its left and
    // top are kept so mouse positions can be given relative to the strip.
    void SetUp() override {
        AnalysisPanelTest::SetUp();
        ui::setCtrlAttribute(panelHandleAn, ANALYSIS_TIMESTRIP, ui::ATTR_WIDTH, 500);
        ui::getCtrlAttribute(panelHandleAn, ANALYSIS_TIMESTRIP, ui::ATTR_LEFT, left_);
        ui::getCtrlAttribute(panelHandleAn, ANALYSIS_TIMESTRIP, ui::ATTR_TOP, top_);
    }
    void showX(double lo, double hi) {
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, lo, hi);
    }
    // Press at strip pixel `from`, drag to `to`, release.
    void dragTime(int from, int to) {
        ui::test::setMouseState(left_ + from, top_ + 5, true, false);
        fireEvent(panelHandleAn, ANALYSIS_TIMESTRIP, ui::EVENT_LEFT_CLICK);
        ui::test::setMouseState(left_ + (from + to) / 2, top_ + 5, true, false);
        ui::test::tickTimers();
        ui::test::setMouseState(left_ + to, top_ + 5, true, false);
        ui::test::tickTimers();
        ui::test::setMouseState(left_ + to, top_ + 5, false, false);
        ui::test::tickTimers();
    }
    int left_ = 0, top_ = 0;
};

// Over 0..10240 on 500 pixels each pixel is 20.48 samples: pixel 100 is 2048 and pixel 150 is
// 3072, a shown length of 1024. The polling timer is off once the band ends.
TEST_F(RubberBandTest, TimeBandZoomsToItsShareOfTheAxis) {
    showX(0.0, 10240.0);
    dragTime(100, 150);
    EXPECT_EQ(dzoomx1, 2048.0);
    EXPECT_EQ(dzoomx2, 3072.0);
    EXPECT_EQ(i_analysislength, 1024);
    EXPECT_EQ(ZOOM, 1);
    double lo = 0.0, hi = 0.0;
    xRange(lo, hi);
    EXPECT_EQ(lo, 2048.0);
    EXPECT_EQ(hi, 3072.0);
    int enabled = 1;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_XZOOMTIMER, ui::ATTR_ENABLED, enabled);
    EXPECT_EQ(enabled, 0);
}

TEST_F(RubberBandTest, BandDrawnRightToLeftGivesTheSameRange) {
    showX(0.0, 10240.0);
    dragTime(150, 100);
    EXPECT_EQ(dzoomx1, 2048.0);
    EXPECT_EQ(dzoomx2, 3072.0);
}

// A 4-pixel drag (81.92 samples here) changes neither the range nor ZOOM.
TEST_F(RubberBandTest, NarrowBandsChangeNothing) {
    showX(0.0, 10240.0);
    dragTime(100, 104);   // 4 pixels
    double lo = 0.0, hi = 0.0;
    xRange(lo, hi);
    EXPECT_EQ(hi, 10240.0);
    EXPECT_EQ(ZOOM, 0);
    // 7 pixels over 600 samples: 8.4 samples, under the 10 needed.
    showX(0.0, 600.0);
    dragTime(100, 107);
    xRange(lo, hi);
    EXPECT_EQ(hi, 600.0);
    EXPECT_EQ(ZOOM, 0);
    // The band's ends are still stored when no zoom follows: 100 × 600 / 500 = 120 and 107 × 1.2 =
    // 128.4.
    EXPECT_DOUBLE_EQ(dzoomx1, 120.0);
    EXPECT_DOUBLE_EQ(dzoomx2, 128.4);
}

// Drag ends outside the strip are held at its edges. Pixel 700 becomes 500, giving 10240, and
// pixel -30 becomes 0.
TEST_F(RubberBandTest, DragPastTheStripEdgeStopsAtTheEdge) {
    showX(0.0, 10240.0);
    dragTime(400, 700);
    EXPECT_EQ(dzoomx1, 8192.0);
    EXPECT_EQ(dzoomx2, 10240.0);
    showX(0.0, 10240.0);
    dragTime(50, -30);
    EXPECT_EQ(dzoomx1, 0.0);
    EXPECT_EQ(dzoomx2, 1024.0);
}

TEST_F(RubberBandTest, WindowCursorsArePulledIntoTheRange) {
    struct Case {
        float base;
        int baseCount;
        float start;
        int searchCount;
        float baseExpected;
        int baseCountExpected;
        float startExpected;
        int searchCountExpected;
    };
    const Case cases[] = {
        {1.0f, 50, 20.0f, 100, 20.01f, 50, 20.0f, 100},     // baseline left of 2000..3000 moves to 2001
        {25.0f, 1000, 20.0f, 100, 25.0f, 499, 20.0f, 100},  // baseline 2500..3500 cut to end at 2999
        {20.5f, 50, 50.0f, 100, 20.5f, 50, 29.99f, 0},      // search at 5000..5100 starts at 2999, length 0
    };
    for (const Case& c : cases) {
        // ZOOM is reset for each case, so every case zooms from the unzoomed state.
        ZOOM = 0;
        baselinepos = c.base;
        numbaselinepts = c.baseCount;
        analysispos = c.start;
        numpeaksearchpts = c.searchCount;
        SetAnValues();
        showX(0.0, 5000.0);
        // Over 0..5000 on 500 pixels each pixel is 10 samples, so pixels 200..300 select samples
        // 2000..3000, asserted below.
        dragTime(200, 300);
        ASSERT_EQ(dzoomx1, 2000.0);
        ASSERT_EQ(dzoomx2, 3000.0);
        EXPECT_NEAR(baselinepos, c.baseExpected, 1e-4) << c.base;
        EXPECT_EQ(numbaselinepts, c.baseCountExpected) << c.base;
        EXPECT_NEAR(analysispos, c.startExpected, 1e-4) << c.base;
        EXPECT_EQ(numpeaksearchpts, c.searchCountExpected) << c.base;
    }
}

// The amplitude strip is 400 pixels high over a y range of -100..100. The band is pressed at pixel
// 300 and released at pixel 100, drawn upward, and must still give an ordered pair.
TEST_F(RubberBandTest, AmplitudeBandZoomsTheYAxis) {
    ui::setCtrlAttribute(panelHandleAn, ANALYSIS_AMPSTRIP, ui::ATTR_HEIGHT, 400);
    int left = 0, top = 0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_AMPSTRIP, ui::ATTR_LEFT, left);
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_AMPSTRIP, ui::ATTR_TOP, top);
    ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_MANUAL, -100.0, 100.0);
    ui::test::setMouseState(left + 5, top + 300, true, false);
    fireEvent(panelHandleAn, ANALYSIS_AMPSTRIP, ui::EVENT_LEFT_CLICK);
    ui::test::setMouseState(left + 5, top + 100, true, false);
    ui::test::tickTimers();
    ui::test::setMouseState(left + 5, top + 100, false, false);
    ui::test::tickTimers();
    // Pixels 100..300 of 400 from the top of a -100..100 axis: 50 down to -50.
    EXPECT_DOUBLE_EQ(dzoomy1, -50.0);
    EXPECT_DOUBLE_EQ(dzoomy2, 50.0);
    double lo = 0.0, hi = 0.0;
    ui::getAxisRange(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, lo, hi);
    EXPECT_EQ(lo, -50.0);
    EXPECT_EQ(hi, 50.0);
    EXPECT_EQ(ZOOM, 1);
}

}  // namespace
}  // namespace ivale
