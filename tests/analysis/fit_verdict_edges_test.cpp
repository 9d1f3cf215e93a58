// Engine fits whose limits bind at the edges, each judged against the least
// sum of squares within its limits computed here apart from the engine: a
// Hill fit of responses in pA whose search ran onto a flat line at the lower
// limit of EC50 (a plateau: the curve there no longer depends on EC50, and
// the objective falls further into its range), and a two-exponential fit
// whose second time constant alone is limited (the components in the order
// the start gave end on that limit, while the other order reaches the least
// sum of squares inside it). Each ends at the least sum of squares within
// its limits and names no parameter a limit does not hold; the controls, a
// limit that holds a parameter in every order, keep their verdict. Without
// the mend the Hill fits ended on the flat line (sum of squares about 400
// times the least) saying "goodness of fit below 0; EC50 at its lower
// limit", and the two-exponential fits on the limit (five times the least)
// saying "Tau2 at its upper limit". Two Hill fits claimed convergence, with
// no doubt said, at three and two times the least sum of squares: Min, left
// at 1e-19 by its limit at 0, was probed by a step relative to that value,
// which showed no effect.
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analysis/dose_response.h"
#include "analysis/fit_doubts.h"
#include "tests/analysis/bounded_hill.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/analysis/two_exponential_minimum.h"
#include "tests/analysis/two_exponential_record.h"
#include "tests/run_seeds.h"

namespace ivale {
namespace {

class FitVerdictEdges : public ::testing::Test {
protected:
    void SetUp() override { fittest::resetFitState(); }
    void TearDown() override { fittest::resetFitState(); }
};

// Twelve responses in pA rising from 20 to 300 pA (EC50 10 uM, slope 1.2,
// noise 5 pA, draw `draw`), fitted as the dose-response panel's Fit button
// fits them (numrestarts + 3 runs, 1000 iterations, tolerance 1e-6) from
// its seeds (EC50 0.1 mM, slope 1, Max 1, Min 0) under the limits EC50 1e-12
// to 0.01 M, slope 0.1 to 5, Max 0 to `maxLimit`, Min 0 to 200.
struct HillCase {
    int draw;
    double maxLimit, ec50Lower;
};

void loadHill(const HillCase& c, CurveFit& fit, std::vector<double>& x, std::vector<double>& y) {
    std::mt19937 generator(500 + c.draw);
    std::normal_distribution<double> noise(0.0, 5.0);
    numfitpts = 12;
    x.clear();
    y.clear();
    for (int k = 0; k < numfitpts; ++k) {
        const double conc = 1e-7 * std::pow(1e3, k / 11.0);
        fitarray[0][k] = static_cast<float>(conc);
        fitarray[1][k] = static_cast<float>(20.0 + 280.0 / (1.0 + std::pow(1e-5 / conc, 1.2)) + noise(generator));
        x.push_back(fitarray[0][k]);
        y.push_back(fitarray[1][k]);
    }
    expmodel = 6;
    FITLIMITS = 1;
    numiterations = 1000;
    numrestarts = 2;
    fractolerance = 1e-6;
    const double limits[5][2] = {{0, 0}, {c.ec50Lower, 0.01}, {0.1, 5.0}, {0.0, c.maxLimit}, {0.0, 200.0}};
    for (int p = 1; p <= 4; ++p) {
        hiloparameter[p][0] = limits[p][0];
        hiloparameter[p][1] = limits[p][1];
    }
    DR_EC50 = 1e-4;
    DR_Hill_Slope = 1.0;
    DR_Maximum = 1.0;
    DR_Minimum = 0.0;
    testing::useRunSeeds(c.draw);
    takeFitPoints(fit, 6);
    firstvertex(fit, 1);
}

TEST_F(FitVerdictEdges, AHillFitLeavesAFlatLineAtItsEc50LimitAndNamesNoLimitThatHoldsNothing) {
    struct Case {
        const char* what;
        HillCase hill;
        const char* says;   // a limit that holds (null: none)
    };
    const Case cases[] = {
        {"ran onto the flat line, Max up to 1000 pA", {6, 1000.0, 1e-12}, nullptr},
        {"ran onto the flat line, Max up to 350 pA", {12, 350.0, 1e-12}, nullptr},
        {"ran onto the flat line, Min pressed to 0 on the way", {29, 1000.0, 1e-12}, nullptr},
        {"Min left at 1e-19 by its limit at 0", {25, 1000.0, 1e-12}, nullptr},
        {"Min left at 2e-15 by its limit at 0, Max up to 350 pA", {23, 350.0, 1e-12}, nullptr},
        {"control: EC50 kept above its least by the limit", {6, 1000.0, 3e-5}, "EC50 at its lower limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x, y;
        CurveFit fit;
        loadHill(c.hill, fit, x, y);
        const int result = simplexRuns(fit, 1, numrestarts + 3);
        extract(fit, result);
        const std::string said = fitDoubtText(curveFitDoubts(fit, result, hiloparameter), 6);
        EXPECT_EQ(said.find("goodness of fit below 0"), std::string::npos) << said;
        if (c.says) {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            continue;
        }
        const fittest::BoundedHill least = fittest::leastHillWithinLimits(x, y, c.hill.ec50Lower, 0.01, 60);
        ASSERT_LE(least.maximum, c.hill.maxLimit);
        ASSERT_GE(least.minimum, 0.0);
        EXPECT_LE(fitsumofsquares, 1.001 * least.squares)
            << "least within the limits " << least.squares << " at EC50 " << least.ec50 << "; the fit ends at EC50 "
            << DR_EC50 << ", Max " << DR_Maximum << ": " << said;
        EXPECT_EQ(said.find("limit"), std::string::npos) << said;
        EXPECT_EQ(result, 1) << said;
    }
}

// The record of -40 e^(-t/2) - 40 e^(-t/8) - 10 pA (two_exponential_record.h)
// fitted as the Analyze button fits it (numrestarts + 1 runs) with Tau2
// limited to `tau2Upper` ms, Tau1 to `tau1Upper` ms, every other row to
// +-1e9. Its least sum of squares (variable projection,
// two_exponential_minimum.h) has time constants of 1.94 and 7.73 ms: inside
// the limits with the slow component first.
TEST_F(FitVerdictEdges, TwoExponentialsTryTheOtherOrderUnderALimitOfOneTimeConstant) {
    struct Case {
        const char* what;
        double tau1Upper, tau2Upper;
        int start;
        const char* says;
    };
    const Case cases[] = {
        {"Tau2 up to 5 ms, start 0", 1e9, 5.0, 0, nullptr},
        {"Tau2 up to 5 ms, start 4", 1e9, 5.0, 4, nullptr},
        {"control: both up to 5 ms, one held in either order", 5.0, 5.0, 0, "at its upper limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fittest::resetFitState();
        testing::useRunSeeds(c.start);
        testing::loadTwoExponentialRecord(testing::TWO_EXPONENTIAL_SHAPES[1]);
        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        const double least = fittest::twoExponentialMinimum(x, y).squares;
        FITLIMITS = 1;
        for (int p = 1; p <= 5; ++p) {
            hiloparameter[p][0] = -1e9;
            hiloparameter[p][1] = 1e9;
        }
        hiloparameter[2][0] = hiloparameter[4][0] = 0.001;
        hiloparameter[2][1] = c.tau1Upper;
        hiloparameter[4][1] = c.tau2Upper;
        offset = 0.0;
        CurveFit fit;
        loadfitarray(fit);
        const int result = simplexRuns(fit, 2, numrestarts + 2);
        const std::string said = fitDoubtText(curveFitDoubts(fit, result, hiloparameter), 2);
        EXPECT_LE(tau1, c.tau1Upper);
        EXPECT_LE(tau2, c.tau2Upper);
        if (c.says) {
            EXPECT_GT(fitsumofsquares, 1.01 * least) << said;
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            continue;
        }
        EXPECT_LE(fitsumofsquares, 1.001 * least)
            << "time constants " << tau1 << " and " << tau2 << " ms: " << said;
        EXPECT_EQ(result, 1) << said;
        EXPECT_EQ(said, "");
    }
}

}  // namespace
}  // namespace ivale
