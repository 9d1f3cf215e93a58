// Two-exponential fits with the Analyze button's settings (210 points, 300
// iterations, 2 restarts, tolerance 1e-6) started where the fit looks
// degenerate, on records whose points determine the least-squares minimum
// well (the standard error of ln tau there below 0.3): two time constants
// equal with large amplitudes of opposite sign, a component become a
// straight line, one far below the spacing of the points, both far beyond
// their span. Every fit ends at the minimum (variable projection,
// two_exponential_minimum.h), or says that it did not reach a minimum; none
// blames the points for what the search did not find. Without the mend 46
// of the 60 fits ended away from the minimum, 17 of them saying "Tau1 and
// Tau2 equal (2.732 ms): the two components cannot be told apart", the
// others that a time constant of tens of seconds was beyond what the points
// determine.
#include <string>
#include <vector>

#include "analysis/exponential_starts.h"
#include "analysis/fit_settings.h"
#include "analysis/fit_doubts.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/analysis/two_exponential_minimum.h"
#include "tests/analysis/two_exponential_record.h"
#include "tests/run_seeds.h"

namespace ivale {
namespace {

class TwoExponentialEnds : public ::testing::Test {
protected:
    void SetUp() override { fittest::resetFitState(); }
    void TearDown() override { fittest::resetFitState(); }
};

// Loads the record of `shape` with its fit points (x, y) and returns the
// least sum of squares over them.
double loadRecord(const testing::TwoExponentialShape& shape, std::vector<double>& x, std::vector<double>& y) {
    testing::loadTwoExponentialRecord(shape);
    fittest::fitPoints(x, y);
    return fittest::twoExponentialMinimum(x, y).squares;
}

struct DegenerateStart {
    const char* what;
    double a1, tau1, a2, tau2, offset;   // typed seeds (ms, pA)
};

TEST_F(TwoExponentialEnds, DegenerateLookingStartsEndAtTheMinimumOrSayItWasNotReached) {
    const testing::TwoExponentialShape shapes[] = {
        {"-40 e^(-t/0.9) - 30 e^(-t/5.2)", -40.0, 0.9, -30.0, 5.2, 0.0},
        testing::TWO_EXPONENTIAL_SHAPES[0],
    };
    const DegenerateStart starts[] = {
        {"equal time constants, amplitudes -600 and 560", -600.0, 6.6, 560.0, 6.6, -50.0},
        {"equal time constants, amplitudes -60 and 20", -60.0, 6.6, 20.0, 6.6, -50.0},
        {"a straight line for the second", -45.0, 6.0, -1e4, 1e6, 9950.0},
        {"a spike far below the spacing", -100.0, 0.01, -45.0, 10.0, -50.0},
        {"both far beyond the span", -1e3, 5e4, -1e4, 1e6, 1e4},
    };
    int atTheMinimum = 0, fits = 0;
    for (const testing::TwoExponentialShape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        testing::loadTwoExponentialRecord(shape);
        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        const fittest::TwoExponentialMinimum minimum = fittest::twoExponentialMinimum(x, y);
        const Eigen::Vector2d errors = fittest::logTauErrors(x, minimum);
        ASSERT_LT(errors.maxCoeff(), 0.3) << "the points determine the minimum well";
        for (const DegenerateStart& start : starts)
            for (int run = 0; run < 6; ++run) {
                SCOPED_TRACE(::testing::Message() << start.what << ", run " << run);
                testing::useRunSeeds(run);
                testing::useTwoExponentialSettings();
                AUTOFITPARMS = 0;
                const double seeds[6] = {0.0, start.a1, start.tau1, start.a2, start.tau2, start.offset};
                for (int p = 1; p <= 5; ++p) fvparameters[p] = seeds[p];
                CurveFit fit;
                loadfitarray(fit);
                const int result = simplexRuns(fit, 2, numrestarts + 2);
                const FitDoubts doubts = curveFitDoubts(fit, result, hiloparameter);
                const std::string said = fitDoubtText(doubts, 2);
                ++fits;
                if (fitsumofsquares <= 1.001 * minimum.squares) {
                    ++atTheMinimum;
                    continue;
                }
                EXPECT_NE(result, 1) << fitsumofsquares / minimum.squares << " x the minimum";
                EXPECT_NE(said.find("the fit did not reach a minimum"), std::string::npos) << said;
                EXPECT_EQ(said.find("determine"), std::string::npos) << said;
                EXPECT_EQ(said.find("told apart"), std::string::npos) << said;
            }
    }
    EXPECT_GT(atTheMinimum, fits / 2);
}

// The start that leaves a degenerate-looking point, on each record: two
// time constants apart within the grid, with the least-squares amplitudes
// and offset of that pair, close enough to the minimum (within twice its sum
// of squares) for the search to end there; with a parameter held fixed
// there is none.
TEST_F(TwoExponentialEnds, LeavingStartLiesNearTheMinimumOfTheRecord) {
    for (const testing::TwoExponentialShape& shape : testing::TWO_EXPONENTIAL_SHAPES) {
        SCOPED_TRACE(shape.what);
        std::vector<double> x, y;
        const double least = loadRecord(shape, x, y);
        CurveFit fit;
        takeFitPoints(fit, 2);
        double row[6] = {};
        std::span<double> start(row + 1, 5);
        ASSERT_TRUE(exponentialLeavingStart(2, *fit.points, FitSettings::current(5, hiloparameter), start));
        const double span = x.back() - x.front(), spacing = span / (x.size() - 1);
        EXPECT_NE(row[2], row[4]);
        for (const double tau : {row[2], row[4]}) {
            EXPECT_GE(tau, spacing / 4.0 * (1.0 - 1e-9));
            EXPECT_LE(tau, 4.0 * span * (1.0 + 1e-9));
        }
        Eigen::VectorXd p(5);
        p << row[1], row[2], row[3], row[4], row[5];
        double squares = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double r = fittest::twoExponentials(p, x[i], x[0]) - y[i];
            squares += r * r;
        }
        EXPECT_LT(squares, 2.0 * least);
        FIXED = 1;
        fixedvar[4] = 1;
        EXPECT_FALSE(exponentialLeavingStart(2, *fit.points, FitSettings::current(5, hiloparameter), start));
        FIXED = 0;
        fixedvar[4] = 0;
    }
}

// The fits of each record from twenty seeded starts, with the offset
// started at zero: every fit that ends at the least-squares minimum is
// confirmed there (result 1), none left unconfirmed at the minimum it
// reached.
TEST_F(TwoExponentialEnds, FitsAtTheMinimumOfAWellDeterminedRecordAreConfirmed) {
    for (const testing::TwoExponentialShape& shape : testing::TWO_EXPONENTIAL_SHAPES) {
        SCOPED_TRACE(shape.what);
        std::vector<double> x, y;
        const double least = loadRecord(shape, x, y);
        int atTheMinimum = 0, confirmed = 0;
        for (int run = 0; run < 20; ++run) {
            testing::useRunSeeds(run);
            testing::useTwoExponentialSettings();
            offset = 0.0;
            CurveFit fit;
            loadfitarray(fit);
            const int result = simplexRuns(fit, 2, numrestarts + 2);
            if (fitsumofsquares < 1.001 * least) {
                ++atTheMinimum;
                confirmed += result == 1;
            }
        }
        EXPECT_GT(atTheMinimum, 10);
        EXPECT_EQ(confirmed, atTheMinimum);
    }
}

}  // namespace
}  // namespace ivale
