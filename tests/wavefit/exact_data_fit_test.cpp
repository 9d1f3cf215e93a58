// The free rate fit of a five-state scheme to its exact response
// (five_state_scheme.h: matrix exponentials, 5000 evaluations, 3 restarts,
// tolerance 1e-6) from the panel's Start button. Exact data leave a fit
// nothing but the rounding of single precision at the true rates, so the
// check of a claimed minimum works on sums of squares near that rounding: a
// fit that reports convergence ends at the true rates, or at a local
// minimum, and in either case this test's own local check
// (Levenberg-Marquardt in the logarithms of the rates, rate_check.h) lowers
// its sum of squares by less than a tenth (the rounding of the sum near its
// floor). Without the mend, starts 7 and 22 reported convergence at sums of
// squares 30 % above what that check reached at once: the check of the
// claim put the fall its Jacobian predicted below the rounding and tried no
// step.
#include <string>
#include <vector>

#include "analysis/fit_doubts.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/five_state_scheme.h"
#include "tests/wavefit/rate_check.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

class ExactDataFitTest : public WaveFitTest {};

TEST_F(ExactDataFitTest, FiveStatesReportConvergedOnlyAtTheTruthOrAtAMinimum) {
    int atTheTruth = 0;
    for (const int k : {7, 22}) {
        SCOPED_TRACE(::testing::Message() << "start " << k);
        SetUp();
        setWindows(0.5f, testing::FIVE_STATE_LENGTH - 10, 0);
        testing::writeFiveStateScheme();
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1, 1);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1, 1);
        recountSlots();
        testing::useRunSeeds(k);
        double rates[testing::FIVE_STATE_RATES];
        testing::fiveStateStart(k, rates);
        testing::setFiveStateRates(rates);
        runRateFit();

        int status = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        testing::getFiveStateRates(rates);
        bool truth = true;
        for (int r = 0; r < testing::FIVE_STATE_RATES; ++r)
            truth = truth && relative(rates[r], testing::FIVE_STATE_TRUTH[r]) < 1e-2;
        const std::string rateList =
            ::testing::PrintToString(std::vector<double>(rates, rates + testing::FIVE_STATE_RATES));
        if (status != 1) {
            EXPECT_TRUE(lastFitDoubts.any()) << rateList;
            continue;
        }
        atTheTruth += truth;
        EXPECT_FALSE(lastFitDoubts.any()) << rateList;
        const NearbyMinimum nearby = lowestNearby(20);
        EXPECT_GT(nearby.lowest, 0.9 * nearby.start)
            << "converged at a sum of squares of " << nearby.start << ", lowered at once to " << nearby.lowest
            << ", at " << rateList;
    }
    EXPECT_GT(atTheTruth, 0);
}

}  // namespace
}  // namespace ivale::wavefittest
