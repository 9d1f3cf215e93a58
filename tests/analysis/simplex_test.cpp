// The simplex engine: known minima, convergence rules, limits, fixed
// parameters and the spread guard.
#include <cmath>
#include <limits>
#include <random>

#include "analysis/fit_doubts.h"
#include "analysis/simplex_search.h"
#include "engine/run_progress.h"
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

void rosenbrock(int column) {
    const double x = vertex[1][column], y = vertex[2][column];
    vertex[0][column] = (1.0 - x) * (1.0 - x) + 100.0 * (y - x * x) * (y - x * x);
}

int constantCalls = 0;
void constantObjective(int column) {
    constantCalls++;
    vertex[0][column] = -0.5;   // fw + fb + 1 is exactly 0
}

// Starts the engine on a plugged objective at (x, y).
void startPlugged(void (*objective)(int), double x, double y) {
    expmodel = 8;
    plugObjective(8, objective);
    nvar = 2;
    vertex[1][0] = x;
    vertex[2][0] = y;
    step[1] = step[2] = 0.1f;
}

TEST_F(Simplex, ReachesTheRosenbrockMinimum) {
    startPlugged(rosenbrock, -1.2, 1.0);
    fractolerance = 1e-14;
    numiterations = 3000;
    for (int run = 0; run < 30; run++) {
        firstvertex(run);
        simplex();
        for (int p = 1; p <= nvar; p++) vertex[p][0] = vertex[p][bestvertex];
    }
    EXPECT_NEAR(vertex[1][0], 1.0, 1e-3);
    EXPECT_NEAR(vertex[2][0], 1.0, 2e-3);
    rosenbrock(0);
    EXPECT_LT(vertex[0][0], 1e-6);
}

TEST_F(Simplex, EqualObjectivesConvergeAtOnceEvenWhenTheyAddUpToMinusOne) {
    startPlugged(constantObjective, 1.0, 2.0);
    firstvertex(1);
    constantCalls = 0;
    EXPECT_EQ(simplex(), 1);
    EXPECT_EQ(fracresidual, 0.0);
    EXPECT_TRUE(std::isfinite(fracresidual));
    EXPECT_LT(constantCalls, 10);   // one pass and its reflection step
}

// Finite only near the origin: every start simplex far out scores the cap.
int cappedCalls = 0;
void cappedFarOut(int column) {
    cappedCalls++;
    const double x = vertex[1][column], y = vertex[2][column];
    vertex[0][column] = std::fabs(x) < 10.0 ? (x - 1.0) * (x - 1.0) + (y - 1.0) * (y - 1.0) : 1e40;
}

// Vertices that all score the cap have no spread, but they are no minimum:
// the search reports no convergence (it used to return 1 at once).
TEST_F(Simplex, ASimplexAllAtTheCapIsNotConverged) {
    startPlugged(cappedFarOut, 1000.0, 1.0);
    firstvertex(1);
    for (int v = 0; v < ndim; v++) ASSERT_EQ(vertex[0][v], 1e40) << v;
    EXPECT_EQ(simplex(), 2);
    EXPECT_EQ(CONVERGE, 0);
}

TEST_F(Simplex, NoIterationsEndsInTheFirstPass) {
    startPlugged(rosenbrock, -1.2, 1.0);
    numiterations = 0;
    firstvertex(1);
    EXPECT_EQ(simplex(), 2);
    EXPECT_LE(numeval, 3);
}

// A stop asked during the search (long work, every tick a progress point
// here) ends the run at once with result 3; points the stop cut short score
// nothing, and the best point found is evaluated for real at the end.
int servedPoints = 0;

TEST_F(Simplex, StopEndsTheSearchWithTheBestPointFound) {
    startPlugged(rosenbrock, -1.2, 1.0);
    fractolerance = 1e-14;
    numiterations = 100000;
    RunProgressHooks hooks;
    hooks.pointInterval = 0.0;
    hooks.processEvents = [] { ++servedPoints; };
    hooks.readStopToggle = [] { return servedPoints >= 20 ? 1 : 0; };
    const RunProgressHooks kept = setRunProgressHooks(hooks);
    servedPoints = 0;
    int result = 0;
    {
        RunWork work;
        firstvertex(1);
        result = simplex();
    }
    setRunProgressHooks(kept);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(servedPoints, 20);   // nothing more is served once stopped
    EXPECT_LT(numeval, 20);
    const double found = vertex[0][bestvertex];
    rosenbrock(bestvertex);
    EXPECT_EQ(found, vertex[0][bestvertex]);
    for (int v = 0; v < ndim; v++) EXPECT_LE(found, vertex[0][v]) << v;
}

// 1 + Rosenbrock's valley, an objective of its own (context 8) with a Newton
// check registered: the minimum the simplex claims at an everyday tolerance,
// still in the valley, is checked and polished by Newton steps to the
// minimum at (1, 1), and the check's evaluations count in numeval.
void rosenbrockPlusOne(int column) {
    rosenbrock(column);
    vertex[0][column] += 1.0;
}

TEST_F(Simplex, NewtonCheckOfAFitsOwnProblemPolishesAClaimedMinimumOfAnObjectiveOfItsOwn) {
    startPlugged(rosenbrockPlusOne, -1.2, 1.0);
    fractolerance = 1e-7;
    numiterations = 3000;
    firstvertex(1);
    FitProblem problem = engineFitProblem();
    problem.newton = true;
    const int result = simplex(problem);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(lastFitProblem().outcome.minimumChecked);
    EXPECT_TRUE(lastFitProblem().outcome.undeterminedRows.empty());
    EXPECT_GT(lastFitProblem().outcome.evaluations, 0);
    EXPECT_GE(numeval, lastFitProblem().outcome.evaluations);
    EXPECT_NEAR(vertex[1][bestvertex], 1.0, 1e-3);
    EXPECT_NEAR(vertex[2][bestvertex], 1.0, 2e-3);
    EXPECT_LT(vertex[0][bestvertex] - 1.0, 2e-7);
}

TEST_F(Simplex, ZeroStartValueStaysZeroInEveryVertex) {
    startPlugged(rosenbrock, 0.0, 1.0);
    firstvertex(1);
    for (int v = 0; v < ndim; v++) EXPECT_EQ(vertex[1][v], 0.0);
}

TEST_F(Simplex, StartValuesOutsideTheirLimitsMoveIntoRange) {
    startPlugged(rosenbrock, 5.0, 1.0);
    FITLIMITS = 1;
    hiloparameter[1][0] = -2.0;
    hiloparameter[1][1] = 2.0;
    hiloparameter[2][0] = 0.5;
    hiloparameter[2][1] = 1.5;
    firstvertex(1);
    EXPECT_EQ(vertex[1][0], 0.0);   // middle of the range
    for (int v = 0; v < ndim; v++) {
        EXPECT_GE(vertex[1][v], -2.0);
        EXPECT_LE(vertex[1][v], 2.0);
        EXPECT_GE(vertex[2][v], 0.5);
        EXPECT_LE(vertex[2][v], 1.5);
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
    ASSERT_EQ(loadfitarray(), 0);
    runFit(3);
    EXPECT_LE(tau1, 4.0);
    EXPECT_GE(tau1, 0.1);
    EXPECT_GT(tau1, 3.5);   // pressed against the limit the data pull it to
    EXPECT_GE(amplitude1, -200.0);
    EXPECT_LE(amplitude1, -1.0);
}

TEST_F(Simplex, FixedParameterStaysAtItsSeed) {
    loadCleanDecay();
    FIXED = 1;
    fixedvar[2] = 1;
    fvparameters[2] = 6.0;
    ASSERT_EQ(loadfitarray(), 0);
    runFit(3);
    EXPECT_EQ(tau1, 6.0);
    for (int v = 0; v < ndim; v++) EXPECT_NEAR(vertex[2][v], 6.0, 0.1);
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
    ASSERT_EQ(loadfitarray(), 0);
    runFit(3);
    EXPECT_EQ(amplitude1, -50.0);
    EXPECT_LT(relativeError(tau1, 5.0), 1e-3);
    EXPECT_LT(fitsumofsquares, 1e-3);
    EXPECT_GT(goodnessoffit, 0.99999f);

    // A vertex exactly at the seed pays nothing.
    vertex[1][0] = -50.0;
    vertex[2][0] = 5.0;
    vertex[3][0] = 2.0;
    sumofsquares(0);
    EXPECT_LT(vertex[0][0], 1e-3);
}

TEST_F(Simplex, ObjectiveIsCappedWhenUndefined) {
    loadCleanDecay();
    ASSERT_EQ(loadfitarray(), 0);
    vertex[1][0] = std::nan("");
    vertex[2][0] = 5.0;
    vertex[3][0] = 2.0;
    sumofsquares(0);
    EXPECT_EQ(vertex[0][0], 1e40);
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
        firstvertex(1);
        runFit(1);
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
    ASSERT_EQ(loadfitarray(), 0);
    runFit(3);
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
    const int result = runFit(3);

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
        ASSERT_EQ(DRloadfitarray(), 0);
        runFit(3);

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
            ASSERT_EQ(DRloadfitarray(), 0);
            simplexRuns(1, 3);
            for (int v = 0; v < ndim; v++)
                for (int p = 1; p <= 4; p++) {
                    EXPECT_GE(vertex[p][v], limits[p][0]) << "vertex " << v << ", parameter " << p;
                    EXPECT_LE(vertex[p][v], limits[p][1]) << "vertex " << v << ", parameter " << p;
                }
            EXPECT_LT(DR_EC50 / lowest - 1.0, 1e-2) << "the limit binds";
            const double readOut[5] = {0.0, DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum};
            for (int p = 1; p <= 4; p++) EXPECT_EQ(vertex[p][0], readOut[p]) << "parameter " << p;
        }
}

// A run that ends unconverged gives the reason that ended it: the
// evaluations used up (and only then "iteration limit reached"), or a start
// simplex whose every point scores the cap, which ends long before the
// limit. Before the mend every result 2 said "iteration limit reached".
TEST_F(Simplex, AResultTwoSaysTheReasonThatEndedIt) {
    struct Case {
        const char* what;
        void (*objective)(int);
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
        startPlugged(c.objective, c.x, 1.0);
        numiterations = c.iterations;
        firstvertex(1);
        ASSERT_EQ(simplex(), 2);
        EXPECT_EQ(lastFitProblem().outcome.end, c.end);
        const std::string text = fitDoubtText(engineFitDoubts(2, false, nullptr), 8);
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find("iteration limit reached") != std::string::npos, numeval > numiterations) << text;
    }
}

}  // namespace
}  // namespace ivale
