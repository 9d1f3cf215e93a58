// The waveform-fitting panel's display: the slot shown with its cursors, the
// progress view of the slot fit arrays, the zoom and the cursor releases.
#include "wavefit/fit_display.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

class DisplayTest : public WaveFitTest {
protected:
    int plots() {
        int count = 0;
        ui::getNumGraphPlots(panelHandleFitData, FITDATA_FITGRAPH, count);
        return count;
    }
    // Point counts of the fit graph's plots, oldest first.
    std::vector<std::size_t> plotSizes() {
        std::vector<std::size_t> sizes;
        std::vector<double> x, y;
        for (int handle = 1; handle < 20000 && static_cast<int>(sizes.size()) < plots(); ++handle)
            if (ui::getPlotData(panelHandleFitData, FITDATA_FITGRAPH, handle, x, y) == ui::UI_OK)
                sizes.push_back(x.size());
        return sizes;
    }
    double cursorX(int graph, int cursor) {
        double x = 0.0, y = 0.0;
        ui::getGraphCursor(panelHandleFitData, graph, cursor, x, y);
        return x;
    }
};

TEST_F(DisplayTest, ProgressViewDrawsTheFirstSlotsInTheFitInTheirColours) {
    for (int n : {2, 5, 9, 12}) {
        i_numcurves_to_fit[n] = 1;
        i_wavefitnumplotpts[n] = 500;
        for (int i = 0; i < 500; ++i) fp_fitarray[n][0][i] = static_cast<float>(i);
    }
    i_showcurve = 3;
    ShowCurrentFittedTrace();
    ASSERT_EQ(plots(), 6);
    for (std::size_t size : plotSizes()) EXPECT_EQ(size, 499u);  // one point fewer than the valid columns
}

TEST_F(DisplayTest, CursorSixReleaseSetsTheFitPointsInWholeMilliseconds) {
    adinterval = 0.01f;
    loadSlot(1, 3000, [](double t) { return t; });
    setWindows(4.5f, 500, 40);
    SetWaveFitValues();
    UpdateWaveFittingPanel();
    EXPECT_DOUBLE_EQ(cursorX(FITDATA_FITGRAPH, 3), 450.0);
    EXPECT_DOUBLE_EQ(cursorX(FITDATA_FITGRAPH, 6), 950.0);
    ui::setCtrlAttribute(panelHandleFitData, FITDATA_FITGRAPH, ui::ATTR_CTRL_MODE, ui::CTRL_HOT);
    ui::setCursorAttribute(panelHandleFitData, FITDATA_FITGRAPH, 6, ui::ATTR_CURSOR_MODE, ui::CURSOR_FREE);
    ui::test::userMoveGraphCursor(panelHandleFitData, FITDATA_FITGRAPH, 6, 1234.0, 0.0);
    EXPECT_EQ(i_wavefitnumfitpts[1], 700);
    // the window choice gives every slot the new fit points through the redraw
    EXPECT_EQ(i_wavefitnumfitpts[7], 700);

    // cursor 2 moves the baseline window to start at its release point
    ui::setCursorAttribute(panelHandleFitData, FITDATA_FITGRAPH, 2, ui::ATTR_CURSOR_MODE, ui::CURSOR_FREE);
    ui::test::userMoveGraphCursor(panelHandleFitData, FITDATA_FITGRAPH, 2, 500.0, 0.0);
    EXPECT_FLOAT_EQ(f_wavefitbaselinepos[1], 5.0f);
    EXPECT_EQ(i_wavefitnumbaselinepts[1], 1);
}

TEST_F(DisplayTest, ZoomStepsByATenthBetweenATenthAndTheWhole) {
    loadSlot(1, 1000, [](double t) { return t; });
    for (int i = 0; i < 9; ++i) ui::test::fireEvent(panelHandleFitData, FITDATA_EXPAND, ui::EVENT_COMMIT);
    EXPECT_NEAR(wave_expand, 0.1f, 1e-6);
    ui::test::fireEvent(panelHandleFitData, FITDATA_EXPAND, ui::EVENT_COMMIT);
    EXPECT_NEAR(wave_expand, 0.1f, 1e-6);
    ASSERT_FALSE(plotSizes().empty());
    EXPECT_EQ(plotSizes().front(), 100u);
    ui::test::fireEvent(panelHandleFitData, FITDATA_FULLSCALE, ui::EVENT_COMMIT);
    EXPECT_EQ(wave_expand, 1.0f);
}

// The help of the settings under the fit graph, spelt right.
TEST_F(DisplayTest, SettingHelpTexts) {
    const std::pair<int, const char*> helps[] = {
        {FITDATA_ALIGNPTS, "Number of data points over which to search for optimal alignment."},
        {FITDATA_FITPTS, "Number of data points to include in fitting."},
        {FITDATA_PARSE, "Compare every n-th point for sum of squares difference."},
    };
    for (const auto& [control, text] : helps) {
        ui::test::clearPopups();
        ui::test::fireEvent(panelHandleFitData, control, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(ui::test::popups().size(), 1u) << text;
        EXPECT_EQ(ui::test::lastPopup().text, text);
    }
}

}  // namespace
}  // namespace ivale::wavefittest
