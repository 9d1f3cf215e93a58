// Hill fits whose limits bind, judged against the least sum of squares
// within every limit computed here apart from the engine (a grid over EC50
// and the slope, Max and Min solved as a small bounded least-squares problem
// at each node, bounded_hill.h), and Hill fits whose free minimum lies a
// hair inside a limit, judged against their free minimum (Levenberg-
// Marquardt, least_squares.h).
//
// A fit that ends with a parameter on a limit goes on from the other starts
// it has (the start its points give, its own start pulled inside the limits)
// and ends at the least within its limits, naming the limit that holds a
// parameter there and no other. A fit that ends a hair inside a limit is not
// held by it and says nothing.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/dose_response.h"
#include "analysis/fit_doubts.h"
#include "tests/analysis/bounded_hill.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/run_seeds.h"

namespace ivale {
namespace {

class HillLimits : public ::testing::Test {
protected:
    void SetUp() override { fittest::resetFitState(); }
    void TearDown() override { fittest::resetFitState(); }
};

// Twelve responses from 0.1 uM to 0.1 mM, bottom + height / (1 + (EC50 /
// c)^slope) with Gaussian noise (draw `draw`), fitted as the dose-response
// panel's Fit button fits them (numrestarts + 3 runs, 1000 iterations,
// tolerance 1e-6) from the seeds the panel opens with (EC50 0.1 mM, slope 1,
// Max 1, Min 0; EC50 `ec50Seed`) under `limits` (rows EC50, slope, Max,
// Min).
struct HillCase {
    double bottom, height, ec50, slope, noise;
    double limits[5][2];
};

struct HillEnd {
    int result = 0;
    std::string said;
    std::vector<double> x, y;
};

HillEnd fitHill(const HillCase& c, int draw, double ec50Seed) {
    fittest::resetFitState();
    HillEnd end;
    std::mt19937 generator(900 + draw);
    std::normal_distribution<double> noise(0.0, c.noise);
    numfitpts = 12;
    for (int k = 0; k < numfitpts; ++k) {
        const double conc = 1e-7 * std::pow(1e3, k / 11.0);
        fitarray[0][k] = static_cast<float>(conc);
        fitarray[1][k] =
            static_cast<float>(c.bottom + c.height / (1.0 + std::pow(c.ec50 / conc, c.slope)) + noise(generator));
        end.x.push_back(fitarray[0][k]);
        end.y.push_back(fitarray[1][k]);
    }
    expmodel = 6;
    FITLIMITS = 1;
    numiterations = 1000;
    numrestarts = 2;
    fractolerance = 1e-6;
    for (int p = 1; p <= 4; ++p) {
        hiloparameter[p][0] = c.limits[p][0];
        hiloparameter[p][1] = c.limits[p][1];
    }
    DR_EC50 = ec50Seed;
    DR_Hill_Slope = 1.0;
    DR_Maximum = 1.0;
    DR_Minimum = 0.0;
    testing::useRunSeeds(draw);
    CurveFit fit;
    takeFitPoints(fit, 6);
    firstvertex(fit, 1);
    end.result = simplexRuns(fit, 1, numrestarts + 3);
    extract(fit, end.result);
    end.said = fitDoubtText(curveFitDoubts(fit, end.result, hiloparameter), 6);
    return end;
}

// Responses of 20 to 300 pA (EC50 10 uM, slope 1.2, noise 5 pA) under the
// limits EC50 1e-12 to 0.01 M, slope 0.1 to 5, Max 0 to 1000, Min 0 to 200;
// and responses of 30 to 450 pA with Min limited to 40 to 200 pA.
const HillCase PICOAMPERES = {20.0, 280.0, 1e-5, 1.2, 5.0, {{0, 0}, {1e-12, 0.01}, {0.1, 5.0}, {0.0, 1000.0}, {0.0, 200.0}}};
const HillCase MIN_ABOVE_THE_BOTTOM = {30.0, 420.0, 1e-5, 1.2, 5.0,
                                       {{0, 0}, {1e-12, 0.01}, {0.1, 5.0}, {0.0, 1000.0}, {40.0, 200.0}}};

// Fits that ended on limits far from the least within them: Min limited
// above the data's bottom (the search from the panel's seeds turned the
// curve upside down, Max on its lower limit and the slope on its upper, at
// 100 to 300 times the least), and fits started on the plateau at EC50's
// lower limit, where the curve no longer depends on EC50 (they ended there,
// the goodness of fit below 0). Each ends at the least within its limits
// (within 0.1 %) and names a limit only where the least lies on it: Min on
// 40 pA, held there by the data below it.
TEST_F(HillLimits, AFitOnLimitsGoesOnToTheLeastWithinThem) {
    struct Case {
        const char* what;
        const HillCase* hill;
        std::vector<int> draws;
        double ec50Seed;
        const char* says;   // the whole verdict
    };
    const Case cases[] = {
        {"Min limited above the bottom of the data", &MIN_ABOVE_THE_BOTTOM, {0, 1, 2, 3, 4, 5}, 1e-4,
         "Fit result not to be trusted: Min at its lower limit."},
        {"started on the EC50 plateau", &PICOAMPERES, {2, 5, 8}, 1e-12, ""},
    };
    for (const Case& c : cases) {
        for (int draw : c.draws) {
            SCOPED_TRACE(::testing::Message() << c.what << ", draw " << draw);
            const HillEnd end = fitHill(*c.hill, draw, c.ec50Seed);
            const fittest::BoundedHill least = fittest::leastHillWithinAllLimits(end.x, end.y, c.hill->limits);
            EXPECT_LE(fitsumofsquares, 1.001 * least.squares)
                << "the least within the limits " << least.squares << " at EC50 " << least.ec50 << ", slope "
                << least.slope << ", Max " << least.maximum << ", Min " << least.minimum << "; the fit ends at EC50 "
                << DR_EC50 << ", slope " << DR_Hill_Slope << ", Max " << DR_Maximum << ", Min " << DR_Minimum;
            EXPECT_EQ(end.said, c.says);
            EXPECT_EQ(end.result, 1);
        }
    }
}

// Fits whose free minimum (Levenberg-Marquardt from the truth) lies a hair
// inside a limit: Max's upper limit or Min's lower limit set 0.1 % beyond
// the free minimum's value. Each ends at the free minimum (its sum of
// squares within 1e-6), converged, and names no limit: the fit ends inside
// the limit, which holds nothing there.
TEST_F(HillLimits, AFitAHairInsideALimitIsNotHeldByIt) {
    for (int row : {3, 4}) {
        for (int draw = 0; draw < 6; ++draw) {
            SCOPED_TRACE(::testing::Message() << (row == 3 ? "Max" : "Min") << ", draw " << draw);
            HillCase hill = PICOAMPERES;
            HillEnd free = fitHill(hill, draw, 1e-4);
            auto model = [](const Eigen::VectorXd& p, double conc) {
                return p(3) + std::fabs(p(2) - p(3)) / (1.0 + std::pow(p(0) / conc, p(1)));
            };
            Eigen::VectorXd truth(4);
            truth << hill.ec50, hill.slope, hill.bottom + hill.height, hill.bottom;
            const Eigen::VectorXd least = fittest::referenceLeastSquares(free.x, free.y, truth, model);
            double squares = 0.0;
            for (std::size_t i = 0; i < free.x.size(); ++i)
                squares += (model(least, free.x[i]) - free.y[i]) * (model(least, free.x[i]) - free.y[i]);
            if (row == 3)
                hill.limits[3][1] = 1.001 * least(2);
            else
                hill.limits[4][0] = 0.999 * least(3);
            const HillEnd end = fitHill(hill, draw, 1e-4);
            EXPECT_LE(fitsumofsquares, (1.0 + 1e-6) * squares);
            EXPECT_EQ(end.said, "");
            EXPECT_EQ(end.result, 1);
        }
    }
}

}  // namespace
}  // namespace ivale
