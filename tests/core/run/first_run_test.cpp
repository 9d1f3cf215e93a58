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

// A fresh start has Multi subunits on and pS as the output: the first Run
// is refused, and the message says what to change; done, the run goes.
TEST_F(FirstRun, AFirstRunInPicosiemensSaysToUntickMultiSubunits) {
    ivale::testing::typeThreeStateChain();
    userSetValue(panelHandle, MAIN_MULTISUB, 1);   // as at a fresh start
    userSetValue(panelHandle, MAIN_UNITS, 1);      // pS, as at a fresh start
    ASSERT_EQ(MULTIPLESUBUNITS, 1);
    const int present = DATAPRESENT, plots = plotCount();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_EQ(popupsTitled("! Warning"), 1);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Cannot run integrator for cooperative multi-subunit receptors.\n"
              "Untick Multi subunits to run in pS or pA, or choose # open or Probability as the output.");
    // the trace shown stays as it was
    EXPECT_EQ(DATAPRESENT, present);
    EXPECT_EQ(plotCount(), plots);
    ui::test::clearPopups();
    userSetValue(panelHandle, MAIN_MULTISUB, 0);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(DATAPRESENT, 1);
    EXPECT_EQ(newestTrace().size(), 10240u);
}

// While Multi subunits is on every run is drawn over the traces shown, a
// Monte Carlo run of subunits as well as the integrators' runs.
TEST_F(FirstRun, MultiSubunitMonteCarloRunsAreDrawnOverTheGraph) {
    ivale::testing::typeThreeStateChain();
    userSetValue(panelHandle, MAIN_MULTISUB, 1);
    ASSERT_EQ(MULTIPLESUBUNITS, 1);
    userSetValue(panelHandle, MAIN_NUMCHANNELS, 3);   // subunits
    userSetValue(panelHandle, MAIN_METHOD, 1);        // Monte Carlo
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    const int plotsAfterFirst = plotCount();
    EXPECT_GE(plotsAfterFirst, 1);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(plotCount(), plotsAfterFirst + 1);
    userSetValue(panelHandle, MAIN_METHOD, 0);        // and an integrator's run over both
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    EXPECT_EQ(plotCount(), plotsAfterFirst + 2);
    EXPECT_EQ(popupsTitled("! Error") + popupsTitled("! Warning") + popupsTitled("!"), 0);
}

}  // namespace
}  // namespace ivale
