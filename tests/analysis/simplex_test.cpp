// The curve fits' simplex: the start simplex, known minima, limits, fixed
// parameters, capped objectives, the goodness of fit and the reason a run
// ended.
#include <cmath>
#include <limits>
#include <random>

#include "analysis/fit_doubts.h"
#include "engine/random_numbers.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/run_seeds.h"

namespace ivale {
namespace {

using fittest::fillTrace;
using fittest::relativeError;
using fittest::resetFitState;
using fittest::runFit;

class Simplex : public ::testing::Test {
protected:
    void SetUp() override { resetFitState(); }
    void TearDown() override { resetFitState(); }
};

// A response fit on points loaded for context 1 (amplitude, time constant,
// offset): numfitpts points of a decay from the analysis start.
void loadDecayPoints() {
    expmodel = 1;
    numfitpts = 50;
    for (int i = 0; i < numfitpts; ++i) {
        fitarray[0][i] = static_cast<float>(0.1 * i);
        fitarray[1][i] = static_cast<float>(-5.0 * std::exp(-0.1 * i));
    }
}

// A parameter whose start value is exactly 0 is 0 in every vertex of the
// start simplex (the random vertices scale vertex 0).
TEST_F(Simplex, ZeroStartValueStaysZeroInEveryVertex) {
    loadDecayPoints();
    amplitude1 = -3.0;
    tau1 = 2.0;
    offset = 0.0;
    CurveFit fit;
    takeFitPoints(fit, 1);
    firstvertex(fit, 1);
    ASSERT_EQ(fit.start.points.size(), 4u);
    for (const std::vector<double>& v : fit.start.points) EXPECT_EQ(v[2], 0.0);
}

// With the limits in force a start value outside its range moves to the
// middle of the range, and every random vertex stays inside.
TEST_F(Simplex, StartValuesOutsideTheirLimitsMoveIntoRange) {
    loadDecayPoints();
    amplitude1 = 5.0;
    tau1 = 1.0;
    offset = 0.2;
    FITLIMITS = 1;
    const double limits[4][2] = {{0.0, 0.0}, {-2.0, 2.0}, {0.5, 1.5}, {-1.0, 1.0}};
    for (int p = 1; p <= 3; p++) {
        hiloparameter[p][0] = limits[p][0];
        hiloparameter[p][1] = limits[p][1];
    }
    CurveFit fit;
    takeFitPoints(fit, 1);
    firstvertex(fit, 1);
    EXPECT_EQ(fit.start.points[0][0], 0.0);   // middle of the range
    for (const std::vector<double>& v : fit.start.points)
        for (int p = 1; p <= 3; p++) {
            EXPECT_GE(v[p - 1], limits[p][0]);
            EXPECT_LE(v[p - 1], limits[p][1]);
        }
}

// A response fit on a clean decay (amplitude -50, tau 5 ms, offset 2).
void loadCleanDecay() {
    fillTrace(10240, 0.01f, [](double t) { return t < 1.0 - 1e-6 ? 0.0 : -50.0 * std::exp(-(t - 1.0) / 5.0) + 2.0; });
    expmodel = 1;
    ipeakposition = 100;
}

TEST_F(Simplex, ReportedParametersNeverExceedTheirLimits) {
    loadCleanDecay();
    FITLIMITS = 1;
    const double limits[4][2] = {{0, 0}, {-200.0, -1.0}, {0.1, 4.0}, {-10.0, 10.0}};
    for (int p = 1; p <= 3; p++) {
        hiloparameter[p][0] = limits[p][0];
        hiloparameter[p][1] = limits[p][1];
    }
    CurveFit fit;
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, 3);
    EXPECT_LE(tau1, 4.0);
    EXPECT_GE(tau1, 0.1);
    EXPECT_GT(tau1, 3.5);   // pressed against the limit the data pull it to
    EXPECT_GE(amplitude1, -200.0);
    EXPECT_LE(amplitude1, -1.0);
}

// A parameter held fixed keeps its value exactly: in every vertex of the
// search, and in the read-out of a fit that reads out its best vertex (the
// Hill curve's EC50 held at 20 uM, off its least-squares value of 10 uM).
// Before, the search moved it within the 0.05 % its penalty leaves free.
TEST_F(Simplex, FixedParameterStaysAtItsSeed) {
    loadCleanDecay();
    FIXED = 1;
    fixedvar[2] = 1;
    fvparameters[2] = 6.0;
    CurveFit fit;
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, 3);
    EXPECT_EQ(tau1, 6.0);
    for (const std::vector<double>& v : fit.result.vertices) EXPECT_EQ(v[1], 6.0);

    resetFitState();
    for (int i = 0; i < 12; ++i) {
        const double x = 1e-7 * std::pow(1e3, i / 11.0);
        doseresponse_conc[i] = static_cast<float>(x);
        doseresponse_data[i] = static_cast<float>(0.1 + 0.8 / (1.0 + 1e-5 / x));
    }
    DR_num = 12;
    expmodel = 6;
    FIXED = 1;
    fixedvar[1] = 1;
    fvparameters[1] = 2e-5;
    DR_EC50 = 3e-5;
    DR_Hill_Slope = 1.0;
    DR_Maximum = 0.8;
    DR_Minimum = 0.1;
    CurveFit hill;
    ASSERT_EQ(DRloadfitarray(hill), 0);
    runFit(hill, 3);
    EXPECT_EQ(DR_EC50, 2e-5);
    for (const std::vector<double>& v : hill.result.vertices) EXPECT_EQ(v[0], 2e-5);
}

// A fixed negative seed held at its true value: the fit is perfect, and what
// is reported carries no penalty.
TEST_F(Simplex, FixedNegativeSeedPaysNoPenaltyAtItsValue) {
    loadCleanDecay();
    FIXED = 1;
    fixedvar[1] = 1;
    fvparameters[1] = -50.0;
    AUTOFITPARMS = 0;
    fvparameters[2] = 10.0;
    fvparameters[3] = 4.0;
    CurveFit fit;
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, 3);
    EXPECT_EQ(amplitude1, -50.0);
    EXPECT_LT(relativeError(tau1, 5.0), 1e-3);
    EXPECT_LT(fitsumofsquares, 1e-3);
    EXPECT_GT(goodnessoffit, 0.99999f);

    // A point exactly at the seed pays nothing.
    std::vector<double> atSeed = {-50.0, 5.0, 2.0};
    EXPECT_LT(sumofsquares(fit, atSeed), 1e-3);
}

TEST_F(Simplex, ObjectiveIsCappedWhenUndefined) {
    loadCleanDecay();
    CurveFit fit;
    ASSERT_EQ(loadfitarray(fit), 0);
    std::vector<double> undefined = {std::nan(""), 5.0, 2.0};
    EXPECT_EQ(sumofsquares(fit, undefined), 1e40);
}

// Flat points (every value 5, so no spread about their mean) fitted by the
// exponential, Hill and Lorentzian contexts: the goodness of fit is undefined
// and shown as 0, never as -inf or nan, whatever the fit's sum of squares.
TEST_F(Simplex, FlatDataGiveAGoodnessOfFitOfZeroInEveryFit) {
    for (const int model : {1, 2, 3, 6, -8}) {
        SCOPED_TRACE(::testing::Message() << "expmodel " << model);
        resetFitState();
        expmodel = model;
        numfitpts = 50;
        for (int i = 0; i < numfitpts; ++i) {
            fitarray[0][i] = static_cast<float>(1e-6 * (i + 1));
            fitarray[1][i] = 5.0f;
        }
        amplitude1 = -3.0;
        tau1 = 2.0;
        offset = 1.0;
        DR_EC50 = 1e-5;
        DR_Maximum = 3.0;
        f_cutoff1 = 1.0f;
        f_gzero1 = 2.0f;
        CurveFit fit;
        takeFitPoints(fit, model);
        firstvertex(fit, 1);
        runFit(fit, 1);
        EXPECT_TRUE(std::isfinite(goodnessoffit)) << goodnessoffit;
        EXPECT_EQ(goodnessoffit, 0.0f);
        EXPECT_EQ(sumsquarestot, 0.0f);
    }
}

// The goodness of fit 1 - SS / SStot: undefined (0) without a spread or a
// sum of squares, never below the lowest float.
TEST_F(Simplex, GoodnessOfFitIsAlwaysAFiniteNumber) {
    struct Case {
        double fit, total;
        float goodness;
    };
    const float lowest = -std::numeric_limits<float>::max();
    const Case cases[] = {{1.0, 4.0, 0.75f},        {0.0, 4.0, 1.0f},    {0.0, 0.0, 0.0f},
                          {2.0, 0.0, 0.0f},         {std::nan(""), 4.0, 0.0f},
                          {HUGE_VAL, 4.0, lowest},  {1e300, 1e-300, lowest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fit << " / " << c.total);
        EXPECT_EQ(goodnessOfFit(c.fit, c.total), c.goodness);
    }
}

TEST_F(Simplex, ExtrapolatesAmplitudeToTheAnalysisStart) {
    loadCleanDecay();
    startfitpts = 500;   // first point 5 ms after the analysis start
    analysispos = 1.0f;
    EXTRAPOLATE = 1;
    AUTOFITPARMS = 0;
    fvparameters[1] = -20.0;
    fvparameters[2] = 5.0;
    fvparameters[3] = 2.0;
    CurveFit fit;
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, 3);
    // The data at the first point have amplitude -50 e^-1 relative to x0.
    EXPECT_NEAR(amplitude1 / extrapamp1, 1.0, 1e-12);
    EXPECT_NEAR(amplitude1, -50.0 * std::exp(-1.0) * std::exp(1.0), 0.05);
}

// A decay whose sum of squares is of order 1e-10 (amplitude 2e-5, noise
// 7e-7): the search leaves its seed and ends at the least-squares minimum
// found by Levenberg-Marquardt, instead of calling the start simplex
// converged because its spread is tiny next to 1.
TEST_F(Simplex, ATinyObjectiveMovesFromItsSeedToTheMinimum) {
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 7e-7);
    numfitpts = 200;
    for (int i = 0; i < numfitpts; i++) {
        const double t = 0.05 * i;
        fitarray[0][i] = static_cast<float>(t);
        fitarray[1][i] = static_cast<float>(2e-5 * std::exp(-t / 3.0) + 1e-6 + noise(generator));
    }
    expmodel = 1;
    amplitude1 = 1e-5;
    tau1 = 6.0;
    offset = 3e-6;   // a zero seed would keep every vertex at zero
    fractolerance = 1e-5;
    CurveFit fit;
    takeFitPoints(fit, 1);
    const int result = runFit(fit, 3);

    std::vector<double> x, y;
    fittest::fitPoints(x, y);
    Eigen::VectorXd start(3);
    start << 2e-5, 3.0, 1e-6;
    const Eigen::VectorXd ref = fittest::referenceLeastSquares(
        x, y, start, [](const Eigen::VectorXd& p, double t) { return p(0) * std::exp(-t / p(1)) + p(2); });
    double refSquares = 0.0;
    for (size_t i = 0; i < x.size(); i++) {
        const double r = ref(0) * std::exp(-x[i] / ref(1)) + ref(2) - y[i];
        refSquares += r * r;
    }
    ASSERT_GT(refSquares, 1e-11);
    ASSERT_LT(refSquares, 1e-9);
    EXPECT_EQ(result, 1);
    EXPECT_LT(relativeError(tau1, ref(1)), 2e-3) << tau1 << " against " << ref(1);
    EXPECT_LT(relativeError(amplitude1, ref(0)), 2e-3) << amplitude1 << " against " << ref(0);
    EXPECT_LT(fitsumofsquares, 1.001 * refSquares);
}

// Hill curves riding on a floor far from 0 with little noise, and curves
// whose sums of squares are of order 1e-10 and 1e10: the dose-response fit
// ends at the least-squares minimum of its points (Levenberg-Marquardt), its
// sum of squares within a thousandth of it.
TEST_F(Simplex, HillFitReachesTheLeastSquaresMinimumWhateverItsFloorAndScale) {
    struct Case {
        const char* what;
        double height, floor, noise;
    };
    const Case cases[] = {
        {"floor 0", 1.0, 0.0, 0.002},
        {"floor 1e3 x the noise", 1.0, 2.0, 0.002},
        {"floor 1e6 x the noise", 1.0, 2000.0, 0.002},
        {"sum of squares of order 1e-10", 1e-3, 1e-4, 2.2e-6},
        {"sum of squares of order 1e10", 1e7, 1e6, 2.2e4},
    };
    constexpr double EC50 = 1e-5, SLOPE = 1.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFitState();
        std::mt19937 generator(11);
        std::normal_distribution<double> noise(0.0, c.noise);
        const int points = 20;
        for (int i = 0; i < points; i++) {
            const double x = 1e-7 * std::pow(10.0, i * 0.2);
            doseresponse_conc[i] = static_cast<float>(x);
            doseresponse_data[i] =
                static_cast<float>(c.floor + c.height / (1.0 + std::pow(EC50 / x, SLOPE)) + noise(generator));
        }
        DR_num = points;
        expmodel = 6;
        fractolerance = 1e-5;
        DR_EC50 = 3e-5;
        DR_Hill_Slope = 1.0;
        DR_Maximum = c.floor + 0.8 * c.height;
        DR_Minimum = c.floor + 0.1 * c.height;
        CurveFit fit;
        ASSERT_EQ(DRloadfitarray(fit), 0);
        runFit(fit, 3);

        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        auto hill = [](const Eigen::VectorXd& p, double conc) {
            return p(3) + std::fabs(p(2) - p(3)) / (1.0 + std::pow(p(0) / conc, p(1)));
        };
        Eigen::VectorXd start(4), fitted(4);
        start << EC50, SLOPE, c.floor + c.height, c.floor;
        fitted << DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum;
        const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, start, hill);
        auto squares = [&](const Eigen::VectorXd& p) {
            double s = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) s += (hill(p, x[i]) - y[i]) * (hill(p, x[i]) - y[i]);
            return s;
        };
        const double least = squares(best), reached = squares(fitted);
        EXPECT_LT(reached, 1.001 * least) << "EC50 " << DR_EC50 << " against " << best(0);
        EXPECT_NEAR(least / (points * c.noise * c.noise), 1.0, 0.6) << "the minimum is the noise's";
    }
}

// A Hill curve of EC50 10 uM fitted with the limits in force and EC50 held
// to 12, 20 or 50 uM and more, three runs as the dose-response panel makes
// them, from forty starts each. A penalty proportional to the distance in M
// is too small to hold EC50: before, many of these fits ended below the
// limit, and a claim kept over the restarts' ends was once even reported
// converged there. Every point the search scores now lies within the limits,
// so every fit ends on the limit that binds (within a hundredth of it, as
// far as the tolerance tells), never beyond it, and its
// result is read out at that one point (column 0, which the curve and the
// sum of squares come from).
TEST_F(Simplex, AFitNeverEndsOutsideALimitInForce) {
    for (int run = 0; run < 40; ++run)
        for (const double lowest : {1.2e-5, 2e-5, 5e-5}) {
            SCOPED_TRACE(::testing::Message() << "start " << run << ", EC50 from " << lowest);
            resetFitState();
            std::mt19937 generator(11 + run);
            std::normal_distribution<double> noise(0.0, 0.002);
            const int points = 20;
            for (int i = 0; i < points; i++) {
                const double x = 1e-7 * std::pow(10.0, i * 0.2);
                doseresponse_conc[i] = static_cast<float>(x);
                doseresponse_data[i] = static_cast<float>(1.0 / (1.0 + std::pow(1e-5 / x, 1.3)) + noise(generator));
            }
            DR_num = points;
            expmodel = 6;
            fractolerance = 1e-5;
            testing::useRunSeeds(run);
            DR_EC50 = 3e-5;
            DR_Hill_Slope = 1.0;
            DR_Maximum = 0.8;
            DR_Minimum = 0.1;
            FITLIMITS = 1;
            const double limits[5][2] = {{0.0, 0.0}, {lowest, 1e-2}, {0.1, 10.0}, {-10.0, 10.0}, {-10.0, 10.0}};
            for (int p = 1; p <= 4; p++) {
                hiloparameter[p][0] = limits[p][0];
                hiloparameter[p][1] = limits[p][1];
            }
            CurveFit fit;
            ASSERT_EQ(DRloadfitarray(fit), 0);
            simplexRuns(fit, 1, 3);
            for (std::size_t v = 0; v < fit.result.vertices.size(); v++)
                for (int p = 1; p <= 4; p++) {
                    EXPECT_GE(fit.result.vertices[v][p - 1], limits[p][0]) << "vertex " << v << ", parameter " << p;
                    EXPECT_LE(fit.result.vertices[v][p - 1], limits[p][1]) << "vertex " << v << ", parameter " << p;
                }
            EXPECT_LT(DR_EC50 / lowest - 1.0, 1e-2) << "the limit binds";
            const double readOut[5] = {0.0, DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum};
            for (int p = 1; p <= 4; p++) EXPECT_EQ(fit.readOut()[p - 1], readOut[p]) << "parameter " << p;
        }
}

// A run that ends unconverged gives the reason that ended it: the
// evaluations used up (and only then "iteration limit reached"), or a start
// simplex whose every point scores the cap, which ends long before the
// limit. Before the mend every result 2 said "iteration limit reached".
TEST_F(Simplex, AResultTwoSaysTheReasonThatEndedIt) {
    auto rosenbrock = [](std::span<double> x) {
        return (1.0 - x[0]) * (1.0 - x[0]) + 100.0 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]);
    };
    auto cappedFarOut = [](std::span<double> x) {
        return std::fabs(x[0]) < 10.0 ? (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 1.0) * (x[1] - 1.0) : 1e40;
    };
    struct Case {
        const char* what;
        std::function<double(std::span<double>)> objective;
        double x;
        int iterations;
        SearchEnd end;
        const char* says;
    };
    const Case cases[] = {
        {"evaluations used up", rosenbrock, -1.2, 20, SearchEnd::EvaluationLimit, "iteration limit reached"},
        {"no point scored", cappedFarOut, 1000.0, 300, SearchEnd::Unscored, "objective could not be computed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFitState();
        FitProblem problem;
        problem.search.objective = c.objective;
        problem.search.steps = {0.1, 0.1};
        problem.search.iterations = c.iterations;
        SimplexStart start;
        for (int v = 0; v <= 2; ++v) {
            std::vector<double> x = {c.x, 1.0};
            if (v > 0) {
                const double u = strandom(1), r = strandom(1);
                x[v - 1] = u < 0.5 ? x[v - 1] / r : x[v - 1] * r;
            }
            start.objectives.push_back(c.objective(x));
            start.points.push_back(x);
        }
        const SimplexResult r = simplexSearch(problem.search, start);
        ASSERT_EQ(r.code(), 2);
        EXPECT_EQ(r.end, c.end);
        const std::string text = fitDoubtText(fitVerdict(problem, fitResultOf(2, r, r.point)), 8);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("iteration limit reached") != std::string::npos, r.evaluations > c.iterations) << text;
    }
}

}  // namespace
}  // namespace ivale
