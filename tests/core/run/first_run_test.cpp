// A first run as a new user makes it, through the panels: three states
// switched on, rates typed, the start state set, Run pressed; then another
// method and Run again.
#include <gtest/gtest.h>

#include <vector>

#include "shared/shared_state.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/core/run/run_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

class FirstRun : public RunFixture {
protected:
    static std::vector<double> newestTrace() {
        std::vector<double> x, y, lastY;
        for (int h = 1; h < 1000; ++h)
            if (ui::getPlotData(panelHandle, MAIN_GRAPH, h, x, y) == ui::UI_OK) lastY = y;
        return lastY;
    }
    static int plotCount() {
        int n = 0;
        ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, n);
        return n;
    }
};

TEST_F(FirstRun, ThreeStateChainRelaxesToItsEquilibrium) {
    ivale::testing::typeThreeStateChain();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);

    // Occupancies 1 : 10 : 100 at equilibrium, reached within a few ms.
    const double p3 = 100.0 / 111.0;
    std::vector<double> trace = newestTrace();
    ASSERT_EQ(trace.size(), 10240u);
    EXPECT_NEAR(trace.front(), 0.0, 1e-6);
    EXPECT_NEAR(trace.back(), p3, 1e-4);
    EXPECT_EQ(DATAPRESENT, 1);
    const int plotsAfterFirst = plotCount();
    EXPECT_GE(plotsAfterFirst, 1);

    // Adaptive Runge-Kutta: the new trace is drawn over the first.
    userSetValue(panelHandle, MAIN_METHOD, 2);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    trace = newestTrace();
    ASSERT_EQ(trace.size(), 10240u);
    EXPECT_NEAR(trace.back(), p3, 1e-3);
    EXPECT_EQ(plotCount(), plotsAfterFirst + 1);
    EXPECT_EQ(popupsTitled("! Error") + popupsTitled("! Warning") + popupsTitled("!"), 0);
}

}  // namespace
}  // namespace ivale
